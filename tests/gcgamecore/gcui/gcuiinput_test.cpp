// The input a dialog opens into, through the DirectInput stand-in: a key pressed in the frame a
// dialog opens reads as released once it is open, except for an in-world manager.
#include <gtest/gtest.h>

#include "eengine/einput/inputfixture.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"

namespace {

class UIInput : public InputTest {};

TEST_F(UIInput, AKeyPressedAsADialogOpensNoLongerReadsPressed) {
    for (bool inWorld : {false, true}) {
        SCOPED_TRACE(inWorld);
        const BYTE key = inWorld ? DIK_B : DIK_A;
        const eInputButton& button = eInputKeyboard::GetKey(eInputKeyboard::KeyOfScanCode(key));
        PlatSetKeyState(key, true);
        Frame();
        ASSERT_TRUE(button.IsPressed());
        gcUI ui(nullptr, inWorld ? gcUI::UIF_INWORLD : 0);
        gcUIDialog dialog;
        dialog.SetDialogFlags(0);
        ASSERT_EQ(ui.OpenDialog(&dialog), &dialog);
        EXPECT_EQ(button.IsPressed(), inWorld) << "the zero-step poll, unless in-world";
        EXPECT_TRUE(button.IsHeld());
        ui.CloseAllDialogs();
        PlatSetKeyState(key, false);
        Frame();
    }
}

}  // namespace
