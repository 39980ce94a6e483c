// The interface manager: its focus order, templates and their copies, the update pass, the fades;
// and the dialog's show, hide and transitions as the manager runs them.
#include <gtest/gtest.h>

#include <cmath>

#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "gcgamecore/gcui/gcuishowsettings.h"
#include "uitestkit.h"

namespace {

// The fixture owns the dialogs made through New, while the copies spawned from templates belong to
// the manager and are never added to m_dialogs.
class UIManager : public UITest {
protected:
    // The order matters: closing moves the spawned copies to the pending list, and they are
    // destroyed while the templates that own them still exist. Only then are the test's own
    // dialogs deleted, newest first.
    void TearDown() override {
        m_ui.CloseAllDialogs();
        m_ui.DestroyPendingDialogs();
        for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) delete *it;
        UITest::TearDown();
    }
    gcUIDialog* New(const char* name = "Dlg", uint32_t flags = 0) {
        gcUIDialog* dialog = MakeDialog(name);
        dialog->SetDialogFlags(flags);
        m_dialogs.push_back(dialog);
        return dialog;
    }
    // A dialog whose own transition of the kind takes the seconds.
    gcUIDialog* WithTransition(uint8_t kind, float seconds, uint32_t flags = 0) {
        gcUIDialog* dialog = New("Fading", flags);
        dialog->SetTransition(kind);
        auto* duration = Make<tSeconds>(dialog);
        // Times given in seconds run at 600 ticks to the second, so 1.0 here is a transition of
        // 600 ticks.
        duration->m_fSeconds = seconds;
        dialog->GetTransitionTime().Set(duration);
        return dialog;
    }
    // Time passes in small updates, not one jump, because transitions advance per update. A count
    // that is no multiple of the step is rounded up: Run(15) makes two updates of 10.
    void Run(int ticks, int step = 10) {
        for (int t = 0; t < ticks; t += step) m_ui.Update(cTime(step));
    }

    gcUI m_ui;
    std::vector<gcUIDialog*> m_dialogs;
};

TEST_F(UIManager, TheFocusOrderKeepsItsRules) {
    gcUIDialog* ordinary = New("Ordinary");
    gcUIDialog* top1 = New("Top1", gcUIDialog::DLGF_TOPMOST);
    gcUIDialog* top2 = New("Top2", gcUIDialog::DLGF_TOPMOST);
    gcUIDialog* never = New("Never", gcUIDialog::DLGF_NEVERFOCUS);
    gcUIDialog* late = New("Late");
    for (gcUIDialog* d : {ordinary, top1, top2}) EXPECT_EQ(m_ui.OpenDialog(d), d);
    // Index 0 is the bottom and the highest index is the top. The list is now Ordinary, Top1,
    // Top2; Late goes in at 1 and pushes Top1 to 2, then Never goes in at 0 and moves all of them
    // up by one.
    EXPECT_EQ(m_ui.FindOpenDialog(ordinary), 0);
    EXPECT_EQ(m_ui.OpenDialog(late), late);
    EXPECT_EQ(m_ui.FindOpenDialog(late), 1) << "just below the top-most run";
    EXPECT_EQ(m_ui.FindOpenDialog(top1), 2);
    EXPECT_EQ(m_ui.OpenDialog(never), never);
    EXPECT_EQ(m_ui.FindOpenDialog(never), 0) << "a dialog without focus goes to the bottom";
    EXPECT_EQ(m_ui.GetFocusedDialog(), top2);
    // Reopening an open dialog puts it above every other.
    m_ui.OpenDialog(ordinary);
    // Raising by reopening ignores the top-most rule: Ordinary has no DLGF_TOPMOST, yet it ends
    // above Top1 and Top2 and takes the focus from Top2.
    EXPECT_EQ(m_ui.FindOpenDialog(ordinary), m_ui.GetNumOpenDialogs() - 1);
    EXPECT_EQ(m_ui.GetFocusedDialog(), ordinary);
    m_ui.CloseDialog(ordinary);
    m_ui.CloseDialog(top1);
    m_ui.CloseDialog(top2);
    m_ui.CloseDialog(late);
    EXPECT_EQ(m_ui.GetFocusedDialog(), nullptr) << "never the focused dialog";
    EXPECT_EQ(m_ui.GetOpenDialog(0), never);

    // A show without focus leaves the dialog out of the focus.
    gcUIShowSettings quiet;
    quiet.m_nFlags = gcUIShowSettings::FLAG_NOFOCUS;
    gcUIDialog* side = New("Side");
    m_ui.OpenDialog(side, &quiet);
    EXPECT_TRUE(side->HasState(gcUIDialog::DLGS_NOFOCUS));
    EXPECT_EQ(m_ui.GetFocusedDialog(), nullptr);
    EXPECT_ASSERTS(m_ui.AddDialog(nullptr), "pDialog != NULL");
    EXPECT_ASSERTS(m_ui.RemoveDialog(nullptr, false), "pDialog != NULL");
}

TEST_F(UIManager, AFullTableRefusesTheNextDialog) {
    // Each turn needs a new dialog, since reopening one that is already open moves it and takes no
    // further slot.
    for (int i = 0; i < gcUI::MAX_OPENDIALOGS; ++i) ASSERT_NE(m_ui.OpenDialog(New()), nullptr) << i;
    gcUIDialog* extra = New("Extra");
    cLogCapture log;
    EXPECT_EQ(m_ui.OpenDialog(extra), nullptr);
    EXPECT_TRUE(log.Contains("Cannot open dialog [Extra]. Too many open dialogs"));
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), gcUI::MAX_OPENDIALOGS);
    EXPECT_FALSE(m_ui.IsDialogOpen(extra));
}

TEST_F(UIManager, TemplatesShowTheirCopiesUpToTheirLimit) {
    // The limit counts copies, not opens: with limit 2, the third open still returns a dialog but
    // makes no third copy, so the list of shown dialogs holds one copy twice. A limit of 0 or
    // below acts as 1.
    const struct {
        int32_t limit;
        int opens;
        int copies;
    } cases[] = {{1, 2, 1}, {2, 3, 2}, {0, 2, 1}, {-3, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
        menu->SetMaxInstances(c.limit);
        menu->GetRoot().SetGridSize(1, 1);
        AddWidget(menu->GetRoot(), 0, 0, "Ok");
        std::vector<gcUIDialog*> shown;
        for (int i = 0; i < c.opens; ++i) shown.push_back(m_ui.OpenDialog(menu));
        for (gcUIDialog* copy : shown) {
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, menu) << "the template itself is never shown";
            EXPECT_TRUE(copy->IsSpawned());
            EXPECT_FALSE(copy->IsDataDialog());
            EXPECT_EQ(copy->GetOwner(), menu);
            EXPECT_TRUE(copy->GetFlags() & cObject::OF_NETWORKED);
            EXPECT_STRNE(copy->GetName(), "Menu");
            EXPECT_EQ(copy->GetNumControls(), 1);
            // The controls are copied along with the dialog, so a change to a copy's widget does
            // not reach the template.
            EXPECT_NE(copy->GetControl(0), menu->GetControl(0));
        }
        EXPECT_EQ(m_ui.CountDialogInstances(menu), c.copies);
        // Closed copies wait for the end of the next update, then go.
        m_ui.CloseDialog(menu);
        // Closing by the template takes down one copy per call, and a closed copy no longer counts
        // as an instance. With limit 2, one is left here for CloseAllDialogs, after which both are
        // pending.
        EXPECT_EQ(m_ui.CountDialogInstances(menu), c.copies - 1);
        m_ui.CloseAllDialogs();
        EXPECT_EQ(m_ui.GetNumPendingDestroy(), c.copies);
        m_ui.Update(cTime(10));
        EXPECT_EQ(m_ui.GetNumPendingDestroy(), 0);
    }
    gcUIDialog* plain = New("Plain");
    // Destroy accepts only spawned copies; a dialog made by hand stays with whoever made it, here
    // the fixture.
    EXPECT_ASSERTS(gcUIDialog::Destroy(plain), "pDialog->IsSpawned( )");
}

TEST_F(UIManager, MoreCopiesThanTheTableWaitToBeDestroyed) {
    gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
    // A limit well above 20 makes every open spawn a new copy. No update runs between the rounds,
    // as it would empty the pending list; so 3 rounds of 20 leave 60 waiting, and these neither
    // take up open slots nor count towards the limit.
    menu->SetMaxInstances(100);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) ASSERT_NE(m_ui.OpenDialog(menu), nullptr);
        m_ui.CloseAllDialogs();
    }
    EXPECT_EQ(m_ui.GetNumPendingDestroy(), 60);
    m_ui.DestroyPendingDialogs();
    EXPECT_EQ(m_ui.GetNumPendingDestroy(), 0);
}

TEST_F(UIManager, ADialogHiddenDuringTheUpdateIsStillUpdated) {
    gcUIDialog* menu = New("Menu", gcUIDialog::DLGF_TEMPLATE);
    menu->GetRoot().SetGridSize(1, 1);
    AddWidget(menu->GetRoot(), 0, 0, "Counted");
    gcUIDialog* bottom = New("Bottom");
    bottom->GetRoot().SetGridSize(1, 1);
    AddWidget(bottom->GetRoot(), 0, 0, "Closer")->m_bHook = true;
    m_ui.OpenDialog(bottom);
    // The hook below is a lambda without captures, which can reach static locals but not ordinary
    // ones.
    static gcUIDialog* s_pTop;
    static gcUIDialog* s_pPlain;
    static gcUI* s_pUI;
    s_pTop = m_ui.OpenDialog(menu);
    s_pPlain = m_ui.OpenDialog(New("Plain"));
    s_pUI = &m_ui;
    ASSERT_NE(s_pTop, nullptr);
    // The bottom dialog, updated first, hides the two above it: the pass runs over a copy of the
    // open list, so both are still updated, and the copy is destroyed at the pass's end.
    tSpriteWidget::s_pOnUpdate = [] {
        // The open checks let the hook run on later updates without closing a dialog twice.
        if (s_pUI->IsDialogOpen(s_pTop)) s_pUI->CloseDialog(s_pTop);
        if (s_pUI->IsDialogOpen(s_pPlain)) s_pUI->CloseDialog(s_pPlain);
    };
    const int updates = s_pPlain->GetUpdateCount();
    m_ui.Update(cTime(10));
    // The hook is static and would outlive this test, calling into a manager and dialogs that are
    // gone.
    tSpriteWidget::s_pOnUpdate = nullptr;
    // Only the plain dialog can be asked for its count: s_pTop was a spawned copy, so the update
    // has destroyed it and the pointer must not be used again.
    EXPECT_EQ(s_pPlain->GetUpdateCount(), updates + 1);
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 1);
    EXPECT_EQ(m_ui.GetNumPendingDestroy(), 0);
    EXPECT_EQ(m_ui.CountDialogInstances(menu), 0);
}

TEST_F(UIManager, ShowingAgainChangesOnlyTheGivenValues) {
    gcUIDialog* dialog = New("Menu");
    m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 1.0f, 2.0f, 3.0f);
    dialog->SetVar(0, 5.0f);
    // Parameter 4 lies beyond the three values passed to either open, so it shows whether a second
    // show clears what it was not given.
    dialog->SetParam(4, 9.0f);
    m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(dialog->GetParam(0), 4.0f);
    EXPECT_EQ(dialog->GetParam(2), 6.0f);
    EXPECT_EQ(dialog->GetParam(4), 9.0f);
    EXPECT_EQ(dialog->GetVar(0), 5.0f) << "variables clear only on a new open";
    gcUIShowSettings keep;
    // With this flag the passed values are dropped even for a dialog that is already open:
    // parameter 0 stays 4, not 7.
    keep.m_nFlags = gcUIShowSettings::FLAG_KEEPPARAMS;
    m_ui.OpenDialog(dialog, &keep, cHandle(), cHandle(), 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(dialog->GetParam(0), 4.0f);
    EXPECT_EQ(dialog->GetParam(9), 0.0f);
    dialog->SetParam(-1, 3.0f);
    EXPECT_EQ(dialog->GetVar(9), 0.0f);
}

TEST_F(UIManager, AReversedHideReturnsInTheTimeItTook) {
    gcUIDialog* dialog = WithTransition(gcUIDialog::TRANSITION_OPACITY, 1.0f);
    m_ui.OpenDialog(dialog);
    Run(700);
    EXPECT_EQ(dialog->GetTransitionLevel(), 1.0f);
    m_ui.CloseDialog(dialog, nullptr, nullptr, true);
    EXPECT_TRUE(dialog->HasState(gcUIDialog::DLGS_HIDING));
    // 150 of 600 ticks is a quarter of the hide, so the level falls from 1 to about 0.75. The way
    // back should then take about 150 ticks as well: after 130 it is still short, and after 170 it
    // has arrived. A return that took the full 600 would fail the last check.
    Run(150);
    EXPECT_NEAR(dialog->GetTransitionLevel(), 0.75f, 0.05f);
    m_ui.OpenDialog(dialog);
    EXPECT_FALSE(dialog->HasState(gcUIDialog::DLGS_HIDING));
    Run(130);
    EXPECT_LT(dialog->GetTransitionLevel(), 1.0f);
    Run(40);
    EXPECT_EQ(dialog->GetTransitionLevel(), 1.0f) << "about 0.25 s later";
    EXPECT_EQ(dialog->GetActiveTransition(), gcUIDialog::TRANSITION_NONE);
    // A hide that runs out removes the dialog.
    m_ui.CloseDialog(dialog, nullptr, nullptr, true);
    Run(700);
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
}

TEST_F(UIManager, EasedLevelsFollowTheirCurves) {
    for (bool showing : {true, false}) {
        SCOPED_TRACE(showing);
        gcUIDialog* dialog = WithTransition(gcUIDialog::TRANSITION_SCALE, 1.0f, gcUIDialog::DLGF_EASE);
        m_ui.OpenDialog(dialog);
        if (!showing) {
            // A hide is measured from the fully shown level, so the show must first run past its
            // 600 ticks.
            Run(700);
            m_ui.CloseDialog(dialog, nullptr, nullptr, true);
        }
        const int step = 10;
        // The curve runs over the duration less two update steps, 580 ticks here. At 100 ticks,
        // left is 500 and t is (580 - 480) / 580, about 0.172; a show is then already near 0.703,
        // while a hide has only dropped to about 0.999.
        const float total = 600.0f - 2.0f * step;
        int elapsed = 0;
        for (int sample : {100, 250, 400}) {
            // The elapsed time carries over between samples, so the second and third each add 150
            // ticks to the same transition.
            for (; elapsed < sample; elapsed += step) m_ui.Update(cTime(step));
            const float left = 600.0f - float(elapsed);
            const float t = (total - std::max(0.0f, left - 2.0f * step)) / total;
            const float expected = showing ? 1.0f - std::pow(0.00087f, t) : 1.0f - t * t * t * t;
            EXPECT_NEAR(dialog->GetTransitionLevel(), expected, 1e-5f) << sample;
        }
        m_ui.CloseAllDialogs();
    }
}

TEST_F(UIManager, AnActionsOwnTransitionWinsUnlessTheDialogKeepsItsOwn) {
    auto* duration = Make<tSeconds>();
    gcUIShowSettings slide;
    // Two flags with similar names meet here: this one makes the show settings bring their own
    // transition, while DLGF_OWNTRANSITION on the dialog makes it refuse that and keep its
    // opacity.
    slide.m_nFlags = gcUIShowSettings::FLAG_OWNTRANSITION;
    slide.m_nTransition = gcUIDialog::TRANSITION_SLIDE;
    slide.m_pDuration = duration;
    gcUIDialog* open = WithTransition(gcUIDialog::TRANSITION_OPACITY, 1.0f);
    m_ui.OpenDialog(open, &slide);
    EXPECT_EQ(open->GetActiveTransition(), gcUIDialog::TRANSITION_SLIDE);
    gcUIDialog* own = WithTransition(gcUIDialog::TRANSITION_OPACITY, 1.0f, gcUIDialog::DLGF_OWNTRANSITION);
    m_ui.OpenDialog(own, &slide);
    EXPECT_EQ(own->GetActiveTransition(), gcUIDialog::TRANSITION_OPACITY);
    // This duration was made without an owner, unlike the one in WithTransition, so the test
    // deletes it.
    delete duration;
}

TEST_F(UIManager, FadesMoveTheirLevelAndEndOnce) {
    gcUIFade fade;
    cLogCapture log;
    // A missing material is reported by an assertion but does not stop the fade, so the rest of
    // the test can run without one.
    fade.Start(true, true, cHandleT<eSpriteMtl>(), 0.0f, cTime(600), nullptr, cHandle(), 0.0f);
    EXPECT_TRUE(log.Asserted("hMaterial"));
    EXPECT_TRUE(fade.IsActive());
    EXPECT_EQ(fade.GetStepTime().GetTicks(), 600 - 2 * cTime::GetFrameStep().GetTicks());
    for (int i = 0; i < 60; ++i) fade.Update(cTime(10));
    EXPECT_EQ(fade.GetLevel(), 1.0f);
    EXPECT_TRUE(fade.IsActive()) << "a covered surface stays covered";
    fade.Start(false, true, cHandleT<eSpriteMtl>(), 0.0f, cTime(600), nullptr, cHandle(), 0.0f);
    fade.Update(cTime(10));
    EXPECT_EQ(fade.GetLevel(), 1.0f) << "the first update is skipped";
    // Sixty more updates are run because the skipped one moved nothing. Unlike the covering fade,
    // which stays active at level 1, an uncovering fade switches itself off on reaching 0.
    for (int i = 0; i < 60; ++i) fade.Update(cTime(10));
    EXPECT_EQ(fade.GetLevel(), 0.0f);
    EXPECT_FALSE(fade.IsActive());
    // Two frame steps or less: the level jumps at the end.
    fade.Start(true, true, cHandleT<eSpriteMtl>(), 0.0f, cTime(2 * cTime::GetFrameStep().GetTicks()), nullptr,
               cHandle(), 0.0f);
    // Taking two frame steps off this duration leaves nothing to move through: the skipped first
    // update holds the level at 0 and the second goes straight to 1.
    fade.Update(cTime(cTime::GetFrameStep().GetTicks()));
    EXPECT_EQ(fade.GetLevel(), 0.0f);
    fade.Update(cTime(cTime::GetFrameStep().GetTicks()));
    EXPECT_EQ(fade.GetLevel(), 1.0f);
    // The copied fade is covered and still active, which gives ResetFades something to clear. The
    // reset also puts the step time back to 600, where the copy had none left.
    m_ui.GetScreenFade() = fade;
    m_ui.ResetFades();
    EXPECT_FALSE(m_ui.GetScreenFade().IsActive());
    EXPECT_EQ(m_ui.GetScreenFade().GetStepTime().GetTicks(), 600);
}

TEST_F(UIManager, TheManagerIsARecordOfItsOwn) {
    // Saving, loading into a fresh manager and saving again must give the same bytes, which
    // catches a field that is written but not read back.
    const std::string path = Save(m_ui, "ui");
    gcUI read;
    EXPECT_TRUE(Load(read, path));
    EXPECT_EQ(Bytes(Save(read, "ui2")), Bytes(path));
    EXPECT_EQ(gcUI::Type()->GetTypeId(), 237);
    gcUIDialog* dialog = New("Menu");
    m_ui.OpenDialog(dialog);
    {
        // The scope makes this manager the current one only for its own lifetime; the inner block
        // ends it, so the null check afterwards sees the state restored.
        gcUIScope scope(&m_ui, dialog);
        EXPECT_EQ(gcUI::GetCurrent(), &m_ui);
    }
    EXPECT_EQ(gcUI::GetCurrent(), nullptr);
}

}  // namespace
