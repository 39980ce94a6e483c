/*
 * Checks the layer through which a game reaches its dialogs in two states: with no interface
 * installed, and with gcUI installed. What is installed is global, so the fixture removes it
 * before each test and installs gcUI again afterwards. Each test settles that state first and only
 * then makes its gcCamera, whose layer is examined beside the global one. Without an interface,
 * calls must do nothing and questions must get neutral answers; with it, the same kinds of
 * question must be answered from the fixture's dialog and controls.
 */
#include "gcgamecore/gcgame/gcuilayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "ccore/cmemallocator.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

namespace {

// The start-up list installed the interface; each test starts without it and puts it back.
// A pausing dialog without a cursor, holding a text control and a plain widget.
class UILayer : public ::testing::Test {
protected:
    void SetUp() override {
        gcUILayer::Install(nullptr, nullptr);
        m_pDialog = New<gcUIDialog>();
        m_pDialog->SetDialogFlags(gcUIDialog::DLGF_PAUSEGAME | gcUIDialog::DLGF_NOPOINTER);
        m_pControl = New<gcUITextControl>();
        m_pPlain = New<gcUIControl>();
        // AddControl returns the new control's handle, and 0 means it was not added. The tests
        // look controls up by these handles, so a failure here has to end the test.
        ASSERT_NE(m_pDialog->AddControl(m_pControl), 0u);
        ASSERT_NE(m_pDialog->AddControl(m_pPlain), 0u);
    }
    void TearDown() override {
        // The fixture deletes both controls itself, before the dialog they were added to.
        delete m_pPlain;
        delete m_pControl;
        delete m_pDialog;
        // This also runs after a test that has installed the interface itself, so installing twice
        // in a row must work.
        gcUI::Install();
    }
    template <class T>
    T* New() {
        // The object has no owner, so whoever calls this deletes it before the pool goes.
        return static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
    }

    cStaticMemPool m_pool{"UILayer", cHostBudget(0x10000), 0};
    gcUIDialog* m_pDialog = nullptr;
    gcUITextControl* m_pControl = nullptr;
    gcUIWidget* m_pPlain = nullptr;
};

struct tNeverDone {
    // The wait loop is only constructed here and never run, so an answer that never turns true
    // can't hang the test.
    bool IsDone() { return false; }
};

TEST_F(UILayer, WithoutAnInterfaceTheLayersAnswerNeutrally) {
    gcUIDialog& dialog = *m_pDialog;
    gcUITextControl& control = *m_pControl;
    const uint32_t widget = control.GetHandle();
    auto camera = std::make_unique<gcCamera>();
    EXPECT_EQ(dynamic_cast<gcUI*>(&camera->GetUI()), nullptr);
    gcUILayer& global = gcUILayer::GetGlobal();
    // Both sides are compared as gcUILayer pointers, so the addresses are those of the same base
    // type.
    EXPECT_NE(&global, static_cast<gcUILayer*>(&gcUI::GetGlobal()));
    for (gcUILayer* ui : {&global, &camera->GetUI()}) {
        // The calls without a result only have to return. That UpdateDialog left the dialog alone
        // is checked after the loop, by its update count of 0.
        ui->Update(cTime(1));
        EXPECT_FALSE(
            ui->Draw(&camera->GetView(), mMatrix4::Identity(), 1.0f, mVector4(0.0f, 0.0f, 64.0f, 64.0f)));
        ui->CloseDialog(&dialog);
        ui->CloseAllDialogs();
        ui->ResetFades();
        ui->DestroyPendingDialogs();
        ui->OnPoolReset(nullptr, 0);
        ui->UpdateDialog(&dialog, cTime(1));
        ui->DrawDialog(&dialog, 0);
        ui->SetControlText(&control, gcStringRef());
        // The answers are worked out as the table is built, after the calls above, so they also
        // show that OpenDialog is not the only call leaving no trace.
        const struct {
            const char* what;
            bool ok;
        } answers[] = {
            {"open", ui->OpenDialog(&dialog, nullptr) == nullptr},
            {"is open", !ui->IsDialogOpen(&dialog)},
            {"count", ui->GetNumOpenDialogs() == 0},
            {"focused", ui->GetFocusedDialog() == nullptr},
            {"pausing", ui->GetPausingDialog() == nullptr},
            {"as dialog", ui->AsDialog(&dialog) == nullptr},
            {"pauses", !ui->DialogPausesGame(&dialog)},
            {"hides cursor", !ui->DialogHidesCursor(&dialog)},
            {"text control", ui->GetTextControl(&dialog, widget) == nullptr},
            {"control's dialog", ui->GetControlDialog(&control) == nullptr},
        };
        for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.what;
    }
    EXPECT_EQ(dialog.GetUpdateCount(), 0);
    // A wait screen has no dialog to show.
    tNeverDone subject;
    gcUIFullscreenRenderLoop<tNeverDone> loop(&subject, &dialog);
    EXPECT_EQ(loop.GetDialog(), nullptr);
}

TEST_F(UILayer, TheInstalledInterfaceMakesTheLayersAndAnswersForDialogs) {
    gcUI::Install();
    // Made after the installation, so the camera's layer is a real gcUI.
    auto camera = std::make_unique<gcCamera>();
    EXPECT_NE(dynamic_cast<gcUI*>(&camera->GetUI()), nullptr);
    EXPECT_EQ(&gcUILayer::GetGlobal(), static_cast<gcUILayer*>(&gcUI::GetGlobal()));
    // The layer knows the dialog type by a number, which has to stay equal to the id gcUIDialog
    // registers.
    EXPECT_EQ(gcUIDialog::Type()->GetTypeId(), gcUILayer::DIALOG_TYPE_ID);
    EXPECT_EQ(gcUILayer::GetDialogType(), gcUIDialog::Type());

    gcUIDialog& dialog = *m_pDialog;
    gcUITextControl& control = *m_pControl;
    const gcUILayer& ui = camera->GetUI();
    EXPECT_EQ(ui.AsDialog(&dialog), &dialog);
    // A real object of another type: AsDialog must go by the type and not merely by the pointer
    // being set.
    gcCinematic* other = New<gcCinematic>();
    EXPECT_EQ(ui.AsDialog(other), nullptr);
    delete other;
    EXPECT_EQ(ui.AsDialog(nullptr), nullptr);
    // Both answers follow from the two flags SetUp gave the dialog; it need not be open for them.
    EXPECT_TRUE(ui.DialogPausesGame(&dialog));
    EXPECT_TRUE(ui.DialogHidesCursor(&dialog));
    EXPECT_EQ(ui.GetTextControl(&dialog, control.GetHandle()), &control);
    // The plain widget's handle is valid in this dialog, but it names no text control, so the
    // answer is null.
    EXPECT_EQ(ui.GetTextControl(&dialog, m_pPlain->GetHandle()), nullptr);
    EXPECT_EQ(ui.GetTextControl(nullptr, control.GetHandle()), nullptr);
    EXPECT_EQ(ui.GetControlDialog(&control), &dialog);
    ui.UpdateDialog(&dialog, cTime(1));
    EXPECT_EQ(dialog.GetUpdateCount(), 1);
    EXPECT_EQ(camera->GetUI().OpenDialog(&dialog, nullptr), &dialog);
    EXPECT_EQ(camera->GetUI().GetPausingDialog(), &dialog);
    // Closed while both the camera's interface and the dialog still exist.
    camera->GetUI().CloseDialog(&dialog);
}

}  // namespace
