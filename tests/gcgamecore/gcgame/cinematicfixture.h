#pragma once
// Cinematic tests: a game with a group of networked cinematics built from event times, a probe
// that logs each script it runs (its tag, initiator, Param1, participants 1 and 2 and the time of
// the instance being stepped), probes on the game's events 21-32, and helpers that step the
// instances.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/testtypeids.h"
#include "gamefixture.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

struct tCinematicRun {
    std::string tag;
    const cBase* initiator;
    float p1;
    const cBase* participant1;
    const cBase* participant2;
};

inline std::vector<tCinematicRun>& CinematicRuns() {
    static std::vector<tCinematicRun> s_runs;
    return s_runs;
}

// Logs the run; a test's action, when set for the tag, runs after.
class tDoCinematicProbe : public gcExpressionT<tDoCinematicProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoCinematicProbe";
    static constexpr const char* DISPLAY_NAME = "Cinematic Probe";
    static constexpr int TYPE_ID = TESTTYPE_CINEMATICPROBE;

    explicit tDoCinematicProbe(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        const gcEventParams* params = gcScriptContext::GetEventParams();
        const gcScriptFrame* frame = gcScriptContext::GetFrame();
        CinematicRuns().push_back(
            {m_sTag, params ? params->pParticipants[0] : nullptr, frame ? frame->fParams[0] : -1.0f,
             params ? params->pParticipants[1] : nullptr, params ? params->pParticipants[2] : nullptr});
        if (s_onRun) s_onRun(m_sTag);
        return m_fAnswer;
    }

    std::string m_sTag;
    float m_fAnswer = 1.0f;
    static inline std::function<void(const std::string&)> s_onRun;
    struct Record;
};
struct tDoCinematicProbe::Record : cRecord<tDoCinematicProbe, gcAction, 1, 1> {};

// Short tags of the game's events 21-32.
inline const char* GameEventTag(int event) {
    static const char* const TAGS[] = {"CanPlay", "Played", "SStarted", "SEnding", "SEnded",    "SChained",
                                       "Started", "Ending", "Ended",    "Chained", "VOStarted", "VOEnded"};
    return event >= 21 && event <= 32 ? TAGS[event - 21] : "?";
}

class CinematicTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        CinematicRuns().clear();
        tDoCinematicProbe::s_onRun = nullptr;
        tDoCinematicProbe::Type();
        gcStreamedCinematic::ResetSlots();
        gcGame& game = Game();
        // "OnStreamedCinematicCanPlay" stays empty: a probe there would answer 0 and refuse.
        for (int event = 22; event <= 32; ++event) CinematicProbe(game.GetEvent(event), GameEventTag(event));
        m_pGroup = static_cast<gcCinematicGroup*>(cNewObject<gcCinematicGroup>(&m_gamePool, nullptr));
    }
    void TearDown() override {
        tDoCinematicProbe::s_onRun = nullptr;
        delete m_pGroup;
        EXPECT_EQ(gcCinematicInstance::GetFirst(), nullptr);
        GameTest::TearDown();
    }

    tDoCinematicProbe* CinematicProbe(gcEvent& event, const std::string& tag) {
        auto* probe = static_cast<tDoCinematicProbe*>(cNewObject<tDoCinematicProbe>(&m_gamePool, nullptr));
        probe->m_sTag = tag;
        event.GetList().Append(probe);
        return probe;
    }
    // A networked cinematic of the group with one event at each time; event i's script is "e<i>"
    // and "OnEnded" is "OnEnded".
    gcCinematic* MakeCinematic(const std::vector<int>& times, uint32_t guid = 1, const char* name = "Scene") {
        auto* cinematic = static_cast<gcCinematic*>(
            m_pGroup->CreateObject(gcCinematic::Type(), cGUID(0xC1, guid), &m_gamePool, false, false));
        cinematic->SetName(name);
        cinematic->AddFlags(cObject::OF_NETWORKED);
        for (size_t i = 0; i < times.size(); ++i) AddEvent(cinematic, times[i], "e" + std::to_string(i));
        CinematicProbe(cinematic->OnEnded, std::string(name) + ".OnEnded");
        return cinematic;
    }
    gcCinematicEvent* AddEvent(gcCinematic* cinematic, int time, const std::string& tag) {
        auto* event = static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&m_gamePool, cinematic));
        event->SetTime(cTime(time));
        CinematicProbe(event->OnCinematicEvent, tag);
        cinematic->m_Events.Add(event);
        return event;
    }
    static std::string Tags() {
        std::string tags;
        for (const tCinematicRun& run : CinematicRuns()) tags += (tags.empty() ? "" : " ") + run.tag;
        return tags;
    }
    static void Step(int ticks, int times = 1) {
        for (int i = 0; i < times; ++i) gcCinematicInstance::UpdateAll(cTime(ticks));
    }
    static void EndAll() {
        while (gcCinematicInstance* instance = gcCinematicInstance::GetFirst()) delete instance;
    }

    gcCinematicGroup* m_pGroup = nullptr;
};
