// The messages and events of dialogs and fades, in a game whose system-message enumeration has its
// 55 entries: the order of a show and of both kinds of hide, the fade's completion event, and what
// a pool reset drops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuishowsettings.h"
#include "uitestkit.h"

namespace {

constexpr int SYSTEM_MESSAGES = 55;

class UIMessages : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // NewDialog takes its messages from this enumeration, so it has to be in place before any
        // dialog is made.
        Game().m_hSystemMessages = m_pMessages = AddEnumeration(cGUID(0xE, 55), SYSTEM_MESSAGES);
    }
    void TearDown() override {
        // Dialogs leave the manager before they are deleted, because m_ui is a member and is
        // destroyed only after TearDown. The base comes last, since most objects lie in its game
        // pool.
        m_ui.CloseAllDialogs();
        m_ui.DestroyPendingDialogs();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        GameTest::TearDown();
    }
    // Deleted at the end of the test, the last made first.
    template <class T>
    T* Keep(T* object) {
        m_made.push_back(object);
        return object;
    }
    template <class T>
    T* Make(cBase* owner = nullptr) {
        // The result is not added to m_made: give it an owner, pass it to Keep, or delete it in
        // the test.
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    // An event whose script logs the tag.
    gcEvent* Event(char tag, cMemPool* pool = nullptr) {
        // Without a pool the event goes into the game pool; the pool reset test passes its own so
        // that the event lies in the pool being reset.
        auto* event = static_cast<gcEvent*>(cNewObject<gcEvent>(pool ? pool : &m_gamePool, nullptr));
        Probe(*event, tag);
        return Keep(event);
    }
    // A dialog whose handlers log 12 'S', 22 'V', 23 'H', 24 'F' and 25 'U'.
    gcUIDialog* NewDialog(const char* name = "Dlg") {
        auto* dialog = Keep(Make<gcUIDialog>());
        dialog->SetName(name);
        dialog->SetDialogFlags(0);
        for (const auto& [message, tag] : {std::pair{12, 'S'}, {22, 'V'}, {23, 'H'}, {24, 'F'}, {25, 'U'}}) {
            // The dialog owns the handler and the handler owns its script, so only the dialog is
            // in m_made.
            auto* handler = Make<gcMessageHandler>(dialog);
            handler->m_Message = m_pMessages->GetEntry(message);
            auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
            Probe(*script, tag);
            handler->m_pScript.Set(script);
            dialog->GetHandlers().Add(handler);
        }
        return dialog;
    }
    tSeconds* HalfSecond(cBase* owner) {
        auto* seconds = Make<tSeconds>(owner);
        // At steps of 10 ticks this is 30 steps, or 300 ticks. The loops of 60 steps below last
        // twice as long, which leaves room for a transition to end.
        seconds->m_fSeconds = 0.5f;
        return seconds;
    }
    static std::string Runs() {
        std::string runs;
        for (const std::string& run : ProbeRuns()) runs += run;
        // Reading also empties the list, so each call gives the tags since the one before. A bare
        // call just discards them.
        ProbeRuns().clear();
        return runs;
    }

    gcEnumeration* m_pMessages = nullptr;
    cStaticMemPool m_scripts{"Scripts", cHostBudget(0x8000), 0};
    std::vector<cBase*> m_made;
    gcUI m_ui;
};

TEST_F(UIMessages, AShowAndBothHidesRunTheirMessagesInOrder) {
    gcUIDialog* dialog = NewDialog();
    gcUIShowSettings show;
    // Each event has its own letter, so the joined string shows which settings an event came from
    // as well as the order.
    show.m_pOnShown = Event('O');
    show.m_pOnHidden = Event('h');
    gcUIShowSettings hide;
    hide.m_pOnHidden = Event('i');
    m_ui.OpenDialog(dialog, &show);
    EXPECT_EQ(Runs(), "SVOF") << "started, shown, OnShown, focused";
    m_ui.OpenDialog(dialog, &show);
    EXPECT_EQ(Runs(), "") << "showing the focused dialog again runs nothing";

    // Without a transition: no hidden message and no OnHidden event.
    m_ui.CloseDialog(dialog, &hide);
    // This looks only for the three letters that must be absent. Other tags, such as the U of
    // message 25, may appear.
    EXPECT_EQ(Runs().find_first_of("Hhi"), std::string::npos);

    // With one: the hidden message, the show action's OnHidden, then the hide action's.
    dialog->SetTransition(gcUIDialog::TRANSITION_OPACITY);
    dialog->GetTransitionTime().Set(HalfSecond(dialog));
    m_ui.OpenDialog(dialog, &show);
    for (int i = 0; i < 60; ++i) m_ui.Update(cTime(10));
    // Drops the tags of the second show, so the next checks see only those of the hide.
    Runs();
    m_ui.CloseDialog(dialog, &hide, nullptr, true);
    EXPECT_EQ(Runs(), "") << "nothing until the transition ends";
    for (int i = 0; i < 60; ++i) m_ui.Update(cTime(10));
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    // U also waits for the end of the transition, as the check straight after the close found
    // nothing at all.
    EXPECT_EQ(Runs(), "UHhi");
}

TEST_F(UIMessages, AScreenFadeShowWaitsForTheCoveredScreen) {
    gcUIDialog* dialog = NewDialog();
    tRecordMtl material("Fade");
    dialog->SetTransition(gcUIDialog::TRANSITION_SCREENFADE);
    dialog->GetTransitionMaterial() = &material;
    dialog->GetTransitionTime().Set(HalfSecond(dialog));
    m_ui.OpenDialog(dialog);
    // There is no O because no show settings were passed. The handlers have run although the
    // dialog still carries the hidden flag.
    EXPECT_EQ(Runs(), "SVF") << "the shown processing runs at the show";
    EXPECT_TRUE(dialog->HasFlags(gcUIDialog::DLGF_HIDDEN));
    // 15 steps of 10 ticks are 150 of the transition's 300, so the fade level has to lie strictly
    // between 0 and 1.
    for (int i = 0; i < 15; ++i) m_ui.Update(cTime(10));
    EXPECT_TRUE(dialog->HasFlags(gcUIDialog::DLGF_HIDDEN)) << "half way the screen is still covering";
    EXPECT_GT(m_ui.GetScreenFade().GetLevel(), 0.0f);
    EXPECT_LT(m_ui.GetScreenFade().GetLevel(), 1.0f);
    int steps = 0;
    // The limit of 200 ends the loop if the dialog never appears, and the count below then fails
    // instead of the test hanging.
    while (dialog->HasFlags(gcUIDialog::DLGF_HIDDEN) && steps < 200) {
        m_ui.Update(cTime(10));
        ++steps;
    }
    // With the 15 steps before the loop this makes 30, which is 300 ticks or half a second.
    EXPECT_EQ(steps, 15) << "visible once the transition's half second is over";
    EXPECT_EQ(m_ui.GetScreenFade().GetLevel(), 1.0f) << "on a covered screen";
    // The fade still has to run the other way; 600 ticks are more than enough for it, and the
    // dialog must stay visible throughout.
    for (int i = 0; i < 60; ++i) m_ui.Update(cTime(10));
    EXPECT_FALSE(m_ui.GetScreenFade().IsActive()) << "then the screen uncovers";
    EXPECT_FALSE(dialog->HasFlags(gcUIDialog::DLGF_HIDDEN));
}

// What the fade's event saw when it ran.
cBase* s_pSeenInitiator = nullptr;
float s_fSeenParameter = 0.0f;
// Runs as the probe's hook, inside the event, where the script context has its parameters and
// frame. Both are read without a null check, so it must not be called at any other time. The
// values are copied out for the test to compare later.
void SeeEvent() {
    s_pSeenInitiator = gcScriptContext::GetEventParams()->pParticipants[gcEventParams::INITIATOR];
    s_fSeenParameter = gcScriptContext::GetFrame()->fParams[0];
}

TEST_F(UIMessages, AFadeRaisesItsEventOnceWithItsInitiatorAndParameter) {
    tRecordMtl material("Fade");
    gcEvent* done = Event('D');
    tDoProbe::s_pOnRun = &SeeEvent;
    for (bool cover : {true, false}) {
        SCOPED_TRACE(cover);
        gcUIFade fade;
        auto* initiator = Make<gcUIDialog>();
        // Each pass registers a new initiator under its own id, so the two never share one in the
        // manager.
        initiator->SetGUID(cGUID(0xF1, cover ? 1u : 2u));
        ASSERT_TRUE(cManager::Add(initiator));
        // Cleared so that the second pass can't succeed on the pointer left by the first.
        s_pSeenInitiator = nullptr;
        cHandle who;
        who.Set(initiator);
        fade.Start(cover, true, &material, 0.0f, cTime(100), done, who, 0.75f);
        // 30 steps of 10 ticks run to 300 while the fade lasts 100. The surplus steps would show
        // an event raised a second time.
        for (int i = 0; i < 30; ++i) fade.Update(cTime(10));
        EXPECT_EQ(Runs(), "D") << "exactly once";
        EXPECT_EQ(s_pSeenInitiator, initiator);
        EXPECT_EQ(s_fSeenParameter, 0.75f);
        // After covering, the fade remains active to keep the surface covered; after uncovering it
        // has nothing left to draw and ends.
        EXPECT_EQ(fade.IsActive(), cover) << "a covered surface stays covered";
        delete initiator;
    }
    // The hook is static and would otherwise run for the probes of later tests.
    tDoProbe::s_pOnRun = nullptr;
}

TEST_F(UIMessages, APoolResetDropsWhatLiesInThePoolWithItsLine) {
    cMemPool& scripts = m_scripts;
    tRecordMtl material("Fade");
    gcUIDialog* dialog = NewDialog("Menu");
    gcUIDialog* other = NewDialog("Other");
    dialog->SetTransition(gcUIDialog::TRANSITION_OPACITY);
    dialog->GetTransitionTime().Set(HalfSecond(dialog));
    // Kept like the other objects: the test only tells the manager of a reset and never resets the
    // pool, so these events stay alive until TearDown deletes them.
    auto* showAction = Keep(static_cast<gcEvent*>(cNewObject<gcEvent>(&scripts, nullptr)));
    auto* hideAction = Keep(static_cast<gcEvent*>(cNewObject<gcEvent>(&scripts, nullptr)));
    gcUIShowSettings show;
    show.m_pAction = showAction;
    show.m_pOnShown = Event('O', &scripts);
    show.m_pOnHidden = Event('h', &scripts);
    gcUIShowSettings hide;
    hide.m_pAction = hideAction;
    hide.m_pOnHidden = Event('i', &scripts);
    // Shown over another and shown again, its OnShown stays stored; then a hide transition runs.
    m_ui.OpenDialog(dialog);
    m_ui.OpenDialog(other);
    m_ui.OpenDialog(dialog, &show);
    // The transition keeps the dialog open, so the settings of the show and of the hide are both
    // stored when the reset comes. Had it closed at once, there would be nothing left to drop.
    m_ui.CloseDialog(dialog, &hide, nullptr, true);
    // The fade adds the sixth reference into the pool, its completion event, which is still 100
    // ticks away.
    m_ui.GetScreenFade().Start(true, true, &material, 0.0f, cTime(100), Event('D', &scripts), cHandle(),
                               0.0f);
    // Empties the tags logged while setting up, so the last check sees only what runs after the
    // reset.
    Runs();

    cLogCapture log;
    // The manager has to find each stored reference into this pool, drop it and log one line for
    // it; the counts below also catch a reference reported twice.
    m_ui.OnPoolReset(&scripts, 0);
    for (const char* line : {"MemPool [Scripts] containing ShowDialog [Menu] action is being deleted.",
                             "MemPool [Scripts] containing HideDialog [Menu] action is being deleted.",
                             "MemPool [Scripts] containing ShowDialog [Menu] OnShown is being deleted.",
                             "MemPool [Scripts] containing ShowDialog [Menu] OnHidden is being deleted.",
                             "MemPool [Scripts] containing HideDialog [Menu] OnHidden is being deleted.",
                             "MemPool [Scripts] containing UI OnFadeCompleted is being deleted."})
        EXPECT_EQ(log.Count(line), 1) << line;
    // Nothing from the pool runs afterwards.
    for (int i = 0; i < 100; ++i) m_ui.Update(cTime(10));
    // 100 steps are 1000 ticks, past both the 300 of the transition and the 100 of the fade. The
    // hide still finishes, although its action and events were dropped on the way.
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));
    // Only the four events from the pool are ruled out. The dialog's own handlers lie in the game
    // pool and may still log.
    EXPECT_EQ(Runs().find_first_of("OhiD"), std::string::npos);
}

}  // namespace
