// The show-dialog action over the global layer, a viewport camera's layer and a current layer set
// by the test: the layer choice, template copies, kept parameters, the hides, the failures and the
// result slot, the events, the texts, the editor's clean-up, and the settings the dialogs let go
// of when the action goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logcapture.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdouishowdialog.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "gcgamecore/gcui/uitestkit.h"

namespace {

std::string ShowLine(const gcExpression& node) {
    char buffer[512];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

class ShowDialogTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        gcViewport::CreateAll();
        ProbeRuns().clear();
    }
    void TearDown() override {
        for (gcUI* ui : {&m_current, &gcUI::GetGlobal()}) {
            ui->CloseAllDialogs();
            ui->DestroyPendingDialogs();
        }
        gcViewport::CloseAllDialogs();
        for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i)
            gcViewport::Get(i)->GetCamera()->GetUI().DestroyPendingDialogs();
        for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) delete *it;
        gcViewport::ResetAll();
        UITest::TearDown();
    }
    gcUIDialog* New(const char* name = "Dlg", uint32_t flags = 0) {
        gcUIDialog* dialog = MakeDialog(name);
        dialog->SetDialogFlags(flags);
        // Registered, so that a fixed selection's handle names it.
        dialog->SetGUID(cGUID(0xD1A, ++m_nGuid));
        cManager::Add(dialog);
        m_dialogs.push_back(dialog);
        return dialog;
    }
    // An action on the fixed dialog with the flags.
    gcDoUIShowDialog* Action(gcUIDialog* dialog, int32_t flags = 0x51) {
        auto* action = Make<gcDoUIShowDialog>();
        action->m_dialog.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
        action->m_dialog.m_Helper.m_hObject = dialog;
        action->m_nFlags = flags;
        return action;
    }
    float Run(gcExpression& action) {
        gcScriptContext context(&m_params, &m_frame, nullptr);
        return action.Execute();
    }
    float RunIn(gcUI& ui, gcExpression& action) {
        gcUIScope scope(&ui);
        return Run(action);
    }
    static gcUI& ViewportLayer(int i) { return static_cast<gcUI&>(gcViewport::Get(i)->GetCamera()->GetUI()); }

    gcUI m_current;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::vector<gcUIDialog*> m_dialogs;
    uint32_t m_nGuid = 0;
};

// The defaults show in the current layer, with the focus; without one, in the global layer.
TEST_F(ShowDialogTest, TheDefaultsShowInTheCurrentLayer) {
    gcUIDialog* a = New("A");
    gcUIDialog* b = New("B");
    auto* showA = Action(a);
    auto* showB = Action(b);
    EXPECT_EQ(RunIn(m_current, *showA), 1.0f);
    EXPECT_TRUE(m_current.IsDialogOpen(a));
    EXPECT_EQ(m_current.GetFocusedDialog(), a);
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(a));
    EXPECT_EQ(Run(*showB), 1.0f);
    EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(b));
    EXPECT_EQ(gcUI::GetGlobal().GetFocusedDialog(), b);
    EXPECT_EQ(a->GetUI(), &m_current);
    delete showA;
    delete showB;
}

// A template opens as a spawned copy, which the result slot receives; the camera's layer is used
// without a layer flag.
TEST_F(ShowDialogTest, ATemplateOpensAsACopyInTheSlot) {
    gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
    auto* show = Action(menu, gcDoUIShowDialog::FLAG_SHOW | gcDoUIShowDialog::FLAG_FOCUS);
    show->m_camera.m_nCamera = 4;  // viewport 2
    show->m_bStoreResult = true;
    show->m_nResultSlot = 2;
    EXPECT_EQ(Run(*show), 1.0f);
    auto* copy = static_cast<gcUIDialog*>(m_frame.pTempObjects[2]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, menu);
    EXPECT_TRUE(copy->IsSpawned());
    EXPECT_TRUE(ViewportLayer(2).IsDialogOpen(copy));
    delete show;
}

// Without parameters and participants the action keeps the dialog's earlier ones, for good.
TEST_F(ShowDialogTest, AShowWithoutInputsKeepsTheParameters) {
    gcUIDialog* dialog = New();
    auto* first = Action(dialog, 0x31);
    first->m_param1.Set(tConst(*first, 4.0f));
    first->m_param3.Set(tConst(*first, 9.0f));
    EXPECT_EQ(Run(*first), 1.0f);
    EXPECT_EQ(dialog->GetParam(0), 4.0f);
    EXPECT_EQ(dialog->GetParam(2), 9.0f);
    EXPECT_FALSE(first->m_nFlags & gcDoUIShowDialog::FLAG_KEEPPARAMS);
    gcUI::GetGlobal().CloseDialog(dialog);
    auto* bare = Action(dialog, 0x31);
    EXPECT_EQ(Run(*bare), 1.0f);
    EXPECT_TRUE(bare->m_nFlags & gcDoUIShowDialog::FLAG_KEEPPARAMS);
    EXPECT_EQ(dialog->GetParam(0), 4.0f);
    EXPECT_EQ(dialog->GetParam(2), 9.0f);
    gcUI::GetGlobal().CloseDialog(dialog);
    EXPECT_EQ(Run(*bare), 1.0f);
    EXPECT_TRUE(bare->m_nFlags & gcDoUIShowDialog::FLAG_KEEPPARAMS);
    delete first;
    delete bare;
}

// Hide-all with the global flag closes every active viewport's layer and the global one; 1.0
// with nothing open. Without it, the chosen layer only.
TEST_F(ShowDialogTest, HideAllClosesTheLayers) {
    gcViewport::SetLayout(3);
    gcUIDialog* inViewport = New("InViewport");
    gcUIDialog* inGlobal = New("InGlobal");
    gcUIDialog* inCurrent = New("InCurrent");
    ViewportLayer(1).OpenDialog(inViewport);
    gcUI::GetGlobal().OpenDialog(inGlobal);
    m_current.OpenDialog(inCurrent);
    auto* all = Action(nullptr, gcDoUIShowDialog::FLAG_HIDEALL | gcDoUIShowDialog::FLAG_FULLSCREEN |
                                    gcDoUIShowDialog::FLAG_CURRENT);
    EXPECT_EQ(RunIn(m_current, *all), 1.0f);
    EXPECT_FALSE(ViewportLayer(1).IsDialogOpen(inViewport));
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(inGlobal));
    EXPECT_TRUE(m_current.IsDialogOpen(inCurrent));
    EXPECT_EQ(RunIn(m_current, *all), 1.0f);
    EXPECT_EQ(ShowLine(*all), "FullscreenUI.HideAll( )");

    auto* current = Action(nullptr, gcDoUIShowDialog::FLAG_HIDEALL | gcDoUIShowDialog::FLAG_CURRENT);
    gcUI::GetGlobal().OpenDialog(inGlobal);
    EXPECT_EQ(RunIn(m_current, *current), 1.0f);
    EXPECT_FALSE(m_current.IsDialogOpen(inCurrent));
    EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(inGlobal));
    delete all;
    delete current;
}

// Hiding a dialog that is not open, or a data dialog with no current layer, changes nothing.
TEST_F(ShowDialogTest, HidingWhatIsNotOpenDoesNothing) {
    gcUIDialog* closed = New("Closed");
    gcUIDialog* other = New("Other");
    gcUI::GetGlobal().OpenDialog(other);
    auto* hide = Action(closed, 0);
    EXPECT_EQ(Run(*hide), 1.0f);
    gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
    gcUIDialog* copy = gcUI::GetGlobal().OpenDialog(menu);
    auto* hideMenu = Action(menu, 0);
    EXPECT_EQ(Run(*hideMenu), 1.0f);
    EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(copy));
    EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(other));
    // With the layer current, the template's copy closes.
    EXPECT_EQ(RunIn(gcUI::GetGlobal(), *hideMenu), 1.0f);
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(copy));
    delete hide;
    delete hideMenu;
}

// The two failures answer 0.0 with their texts and clear the slot of a show that stores its
// result; a hide leaves the slot. Kind 1 without a material fails with the transition flag clear.
TEST_F(ShowDialogTest, FailuresClearTheSlotOfAShow) {
    gcUIDialog* dialog = New();
    gcUIDialog* stale = New("Stale");
    const struct {
        bool noDialog, show;
        const char* text;
    } cases[] = {{true, true, "ShowDialog: Invalid dialog selected."},
                 {false, true, "ShowDialog: Invalid material selected for fade."},
                 {true, false, "ShowDialog: Invalid dialog selected."},
                 {false, false, "ShowDialog: Invalid material selected for fade."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.show ? " show" : " hide"));
        auto* action = Action(c.noDialog ? nullptr : dialog, c.show ? 0x51 : 0x50);
        action->m_nTransition = gcDoUIShowDialog::TRANSITION_FADE;
        action->m_bStoreResult = true;
        action->m_nResultSlot = 4;
        m_frame.pTempObjects[4] = stale;
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Contains(c.text));
        EXPECT_EQ(m_frame.pTempObjects[4], c.show ? nullptr : stale);
        EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(dialog));
        delete action;
    }
}

// Hide with parameter 1 gives the dialog its return value; the action's events run once each in
// place of the dialog's own.
TEST_F(ShowDialogTest, ReturnValueAndEvents) {
    gcUIDialog* dialog = New();
    auto* show = Action(dialog, 0x31);
    for (gcScriptEventPtr* event : {&show->m_pOnShown, &show->m_pOnHidden}) {
        auto* e = Make<gcEvent>(show);
        e->GetList().Append(tProbe(*e, event == &show->m_pOnShown ? 's' : 'h'));
        event->Set(e);
    }
    EXPECT_EQ(Run(*show), 1.0f);
    gcUI::GetGlobal().Update(cTime(10));
    auto* hide = Action(dialog, 0x30);
    hide->m_param1.Set(tConst(*hide, 7.0f));
    EXPECT_EQ(Run(*hide), 1.0f);
    gcUI::GetGlobal().Update(cTime(10));
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(dialog));
    EXPECT_EQ(dialog->GetHideParam(), 7.0f);
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"s", "h"}));
    EXPECT_EQ(ShowLine(*show), "FullscreenUI.Show( Dlg, onShown, onHidden )");
    EXPECT_EQ(ShowLine(*hide), "Hide( Dlg, Return=7 )");
    delete show;
    delete hide;
}

// The 33rd dialog is refused by the layer: null in the slot, 1.0.
TEST_F(ShowDialogTest, AFullLayerStoresNull) {
    for (int i = 0; i < gcUI::MAX_OPENDIALOGS; ++i) gcUI::GetGlobal().OpenDialog(New());
    gcUIDialog* extra = New("Extra");
    auto* show = Action(extra, 0x31);
    show->m_bStoreResult = true;
    m_frame.pTempObjects[0] = extra;
    cLogCapture log;
    EXPECT_EQ(Run(*show), 1.0f);
    EXPECT_TRUE(log.Contains("Cannot open dialog [Extra]. Too many open dialogs"));
    EXPECT_EQ(m_frame.pTempObjects[0], nullptr);
    delete show;
}

// A slot outside 0..5 warns and writes nothing; outside a script nothing is written.
TEST_F(ShowDialogTest, BadSlotsWriteNothing) {
    gcUIDialog* dialog = New();
    auto* show = Action(dialog, 0x31);
    show->m_bStoreResult = true;
    for (int32_t slot : {6, -1}) {
        SCOPED_TRACE(slot);
        show->m_nResultSlot = slot;
        cLogCapture log;
        EXPECT_EQ(Run(*show), 1.0f);
        EXPECT_TRUE(log.Contains("gcDoUIShowDialog: Temporary object slot [" + std::to_string(slot) +
                                 "] is out of range"));
        for (cBase* object : m_frame.pTempObjects) EXPECT_EQ(object, nullptr);
    }
    show->m_nResultSlot = 0;
    show->Execute();
    for (cBase* object : m_frame.pTempObjects) EXPECT_EQ(object, nullptr);
    delete show;
}

// The texts of every form, and the name.
TEST_F(ShowDialogTest, Texts) {
    gcUIDialog* dialog = New("Menu");
    auto* action = Action(dialog, 0x51);
    EXPECT_EQ(ShowLine(*action), "CurrentUI.Show( Menu )");
    action->m_nFlags = 0x1;
    EXPECT_EQ(ShowLine(*action), "<Initiator>.Camera.Show( Menu )");
    action->m_nFlags = 0x181;
    EXPECT_EQ(ShowLine(*action), "<Initiator>.Camera.HideAll( )");
    action->m_nFlags = 0x121;
    action->m_bStoreResult = true;
    action->m_pParticipantA.Set(tEntityRef(*action));
    action->m_param2.Set(tConst(*action, 2.0f));
    EXPECT_EQ(ShowLine(*action), "?\?\? = FullscreenUI.Show( Menu, Trans=?\?\?, <Participant3>, Param2=2 )");
    action->m_nFlags = 0x120;
    action->m_param1.Set(tConst(*action, 1.0f));
    EXPECT_EQ(ShowLine(*action), "?\?\? = Hide( Menu, Trans=?\?\?, <Participant3>, Return=1, Param2=2 )");
    // An event without a script is not shown.
    action->m_pOnShown.Set(Make<gcEvent>(action));
    EXPECT_EQ(ShowLine(*action), "?\?\? = Hide( Menu, Trans=?\?\?, <Participant3>, Return=1, Param2=2 )");
    char name[64] = "stale";
    action->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Menu");
    delete action;
}

// The editor's clean-up, by flags: what each combination clears.
TEST_F(ShowDialogTest, NormaliseClearsWhatTheFlagsLeaveUnused) {
    eSpriteMtl* material = nullptr;
    (void)material;
    const struct {
        int32_t flags;
        uint32_t kind;
        int32_t flagsAfter;
        uint32_t kindAfter;
        bool camera, a, p1, p2, time;
    } cases[] = {
        // flags, kind -> flags, kind, camera kept, participants, p1, p2/p3, time kept
        {0x1 | 0x100, 4, 0x1 | 0x100, 4, true, true, true, true, true},
        {0x1 | 0x100 | 0x4, 3, 0x1 | 0x100 | 0x4, 3, true, true, true, true, true},
        {0x1 | 0x100 | 0x4, 2, 0x1 | 0x100, 2, true, true, true, true, true},
        {0x1 | 0x40, 4, 0x1 | 0x40, 0, false, true, true, true, false},
        {0x1 | 0x20 | 0x100, 0, 0x1 | 0x20 | 0x100, 0, false, true, true, true, false},
        {0x0 | 0x100, 4, 0x100, 4, false, false, true, false, true},
        {0x81 | 0x100, 4, 0x80 | 0x100, 4, false, false, true, false, false},
        {0x1 | 0x200, 0, 0x201, 0, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        auto* action = Action(nullptr, c.flags);
        action->m_nTransition = c.kind;
        action->m_camera.m_nCamera = 3;
        action->m_transitionTime.Set(tConst(*action, 1.0f));
        action->m_param1.Set(tConst(*action, 1.0f));
        action->m_param2.Set(tConst(*action, 2.0f));
        action->m_param3.Set(tConst(*action, 3.0f));
        action->m_pParticipantA.Set(tEntityRef(*action));
        action->m_pParticipantB.Set(tEntityRef(*action));
        action->Normalise();
        EXPECT_EQ(action->m_nFlags, c.flagsAfter);
        EXPECT_EQ(action->m_nTransition, c.kindAfter);
        EXPECT_EQ(action->m_camera.m_nCamera, c.camera ? 3 : 0);
        EXPECT_EQ(action->m_pParticipantA.Get() != nullptr, c.a);
        EXPECT_EQ(action->m_pParticipantB.Get() != nullptr, c.a);
        EXPECT_EQ(action->m_param1.Get() != nullptr, c.p1);
        EXPECT_EQ(action->m_param2.Get() != nullptr, c.p2);
        EXPECT_EQ(action->m_param3.Get() != nullptr, c.p2);
        EXPECT_EQ(action->m_transitionTime.Get() != nullptr, c.time);
        delete action;
    }
}

// An action deleted alone, or given other events by a copy, leaves no dialog pointing at its
// settings or events; a dialog that another action showed keeps its records.
TEST_F(ShowDialogTest, DialogsForgetTheSettingsOfAnActionThatGoes) {
    gcUIDialog* dialog = New();
    gcUIDialog* kept = New("Kept");
    auto* show = Action(dialog, 0x31);
    auto* other = Action(kept, 0x31);
    auto* event = Make<gcEvent>(show);
    event->GetList().Append(tProbe(*event, 'h'));
    show->m_pOnHidden.Set(event);
    auto* otherEvent = Make<gcEvent>(other);
    otherEvent->GetList().Append(tProbe(*otherEvent, 'k'));
    other->m_pOnHidden.Set(otherEvent);
    Run(*show);
    Run(*other);
    auto* replacement = Action(dialog, 0x31);
    show->CopyFrom(replacement);
    gcUI::GetGlobal().CloseDialog(dialog, nullptr, nullptr, true);
    gcUI::GetGlobal().Update(cTime(10));
    EXPECT_TRUE(ProbeRuns().empty());
    Run(*show);
    delete show;
    gcUI::GetGlobal().CloseDialog(dialog, nullptr, nullptr, true);
    gcUI::GetGlobal().CloseDialog(kept, nullptr, nullptr, true);
    gcUI::GetGlobal().Update(cTime(10));
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"k"}));
    delete other;
    delete replacement;
}

}  // namespace
