// The demo game's title menu as the program reads it from a pack: its buttons, their texts from the
// game's strings, the demo's font and badge, and the focus order the arrow keys follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cgroup.h"
#include "common/scratchdir.h"
#include "demogamewriter.h"
#include "demotitle.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcui/gcuibutton.h"
#include "gcgamecore/gcui/gcuidialog.h"

namespace {

// Writes the demo's pack into a scratch directory and lets kgDemoGame::Check load it, with Inspect
// as the callback on what was loaded. Inspect finds the title dialog by its GUID and copies plain
// values into a TitleSeen, so the expectations run after Check without touching the loaded
// objects. Narrow cuts each UTF-16 unit to one byte, which keeps ASCII texts intact; a null text
// comes out empty.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

gcUIDialog* FindTitle(cFactory& game) {
    cGroup* dialogs = game.FindGroup(gcUIDialog::Type());
    const cGUID guid(kgDemoGame::TITLE_GUID_FIRST, kgDemoGame::TITLE_DIALOG);
    for (cObject* object = dialogs ? dialogs->GetFirst() : nullptr; object; object = dialogs->GetNext(object))
        if (object->GetGUID() == guid) return static_cast<gcUIDialog*>(object);
    return nullptr;
}

// The two flags that start true are and-ed down along the walk and stay true if it visits nothing;
// bFound and the list of texts catch that case.
struct TitleSeen {
    bool bFound = false;
    int nButtons = 0;
    std::vector<std::string> downwards;  // the buttons' texts from the initial focus, going down
    bool bFirstHasNoUp = false;
    bool bLastHasNoDown = false;
    bool bUpLeadsBack = true;
    bool bFontsResolve = true;
    float fBadgeWidth = 0.0f;
};

void Inspect(cFactory& loaded, TitleSeen* seen) {
    // A factory of another type, or one without the dialog, leaves the record untouched.
    gcUIDialog* dialog = loaded.GetType() == gcGame::Type() ? FindTitle(loaded) : nullptr;
    if (!dialog) return;
    seen->bFound = true;
    uint32_t handles[8];
    seen->nButtons = dialog->GetControlsOfType(gcUIButton::Type(), handles, 8);
    gcUIWidget* widget = dialog->Get(dialog->GetInitialFocusHandle());
    seen->bFirstHasNoUp = widget && !widget->GetNeighborWidget(gcUIWidget::NEIGHBOR_UP);
    // The guard ends the walk if the down links form a ring, which then shows as eight texts and
    // no last button.
    for (int guard = 0; widget && guard < 8; ++guard) {
        auto* button = static_cast<gcUIButton*>(widget);
        seen->downwards.push_back(Narrow(button->GetText()));
        seen->bFontsResolve =
            seen->bFontsResolve && button->GetFont() && button->GetFont()->m_glyphs.GetSize() > 0;
        gcUIWidget* next = widget->GetNeighborWidget(gcUIWidget::NEIGHBOR_DOWN);
        if (next)
            seen->bUpLeadsBack =
                seen->bUpLeadsBack && next->GetNeighborWidget(gcUIWidget::NEIGHBOR_UP) == widget;
        // Overwritten at each step, so the value that remains is that of the last button visited.
        seen->bLastHasNoDown = !next;
        widget = next;
    }
    // The badge is expected as control 0; without it or its sprite the width stays 0 and the
    // test's 64 fails.
    auto* badge = static_cast<gcUIControl*>(dialog->GetControl(0));
    eSprite* sprite = badge ? badge->GetStateSprite(0) : nullptr;
    seen->fBadgeWidth = sprite ? sprite->m_vSize.x : 0.0f;
}

TEST(DemoTitle, ThePacksTitleDialogReadsBackWithItsFiveButtonsInFocusOrder) {
    cScratchDir scratch;
    std::string error;
    ASSERT_TRUE(kgDemoGame::WritePack(scratch / "data.pak", &error)) << error;
    TitleSeen seen;
    std::vector<std::string> problems;
    EXPECT_TRUE(kgDemoGame::Check(scratch / "data.pak", &problems,
                                  [&](cFactory& loaded) { Inspect(loaded, &seen); }));
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    ASSERT_TRUE(seen.bFound);
    EXPECT_EQ(seen.nButtons, kgDemoGame::NUM_TITLE_BUTTONS);
    EXPECT_EQ(seen.downwards,
              (std::vector<std::string>{"Play", "Continue", "Host a LAN game", "Join a LAN game", "Quit"}));
    EXPECT_TRUE(seen.bFirstHasNoUp);
    EXPECT_TRUE(seen.bLastHasNoDown);
    EXPECT_TRUE(seen.bUpLeadsBack);
    EXPECT_TRUE(seen.bFontsResolve);
    EXPECT_EQ(seen.fBadgeWidth, 64.0f);
}

}  // namespace
