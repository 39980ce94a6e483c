// The cinematic and movie actions: what each operation starts for its participant and parameter,
// the reports of what it cannot find, what a server tells its clients and what a client does, and
// the movie names the game refuses. Movies go to a player that records the request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdoplaycinematic.h"
#include "gcgamecore/gcaction/gcdoplaymovie.h"
#include "gcgamecore/gcaction/recordingclient.h"
#include "gcgamecore/gcgame/cinematicfixture.h"
#include "gcgamecore/gcgame/gcdesiredtimer.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmsgplaymovie.h"
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// One movie request as the player received it. The name is copied into a string so that it
// outlives the request, while the cinematic and the initiator are kept as bare pointers: the tests
// compare them by identity and never look inside them.
struct tPlayed {
    std::string name;
    bool skippable;
    const gcCinematic* cinematic;
    const cBase* initiator;
    float value;
    float minSeconds;
};
// RecordMovie gets nothing but the request, so the list has to be reachable without a fixture
// object. It lives as long as the process does, so SetUp must empty it, or the size checks would
// count the movies of earlier tests.
std::vector<tPlayed>& Played() {
    static std::vector<tPlayed> s_played;
    return s_played;
}
// Answers MOVIE_ENDED at once, so an action's Execute gets through its movie without any playback.
// Of the spawn values only the first is kept, which is where the tests expect Param1.
int RecordMovie(const gcGame::MovieRequest& request) {
    Played().push_back({request.pName, request.bSkippable, request.pCinematic, request.hInitiator.Get(),
                        request.afSpawnValues[0], request.fMinSeconds});
    return gcGame::MOVIE_ENDED;
}

// Adds a timer to serve as participant, the recording movie player and a live script context.
// Objects made without an owner go into m_owned and are deleted in TearDown; values and
// participants are owned by their action and must stay out of that list.
class CinematicActionTest : public CinematicTest {
protected:
    void SetUp() override {
        CinematicTest::SetUp();
        Played().clear();
        gcGame::SetMoviePlayer(&RecordMovie);
        m_pTimers = static_cast<gcTimerGroup*>(cNewObject<gcTimerGroup>(&m_gamePool, nullptr));
        m_pTimer = static_cast<gcTimer*>(
            m_pTimers->CreateObject(gcTimer::Type(), cGUID(0x7, 1), &m_gamePool, false, false));
        m_pTimer->SetName("Lap");
        // Nothing here hands the context to an action, because Execute takes no argument. It only
        // has to be alive while the actions run, so it is made last and deleted first.
        m_pContext = new gcScriptContext(&m_params, &m_frame, nullptr);
    }
    // The player and the net role are global, so both are put back, or a later test would run as a
    // server or client. The actions go before the timer group because their participants point at
    // the timer in it, and the base class comes last because the objects come from its pool.
    void TearDown() override {
        delete m_pContext;
        gcGame::SetMoviePlayer(nullptr);
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        for (cBase* object : m_owned) delete object;
        EndAll();
        delete m_pTimers;
        CinematicTest::TearDown();
    }
    template <class X>
    X* Make() {
        auto* object = static_cast<X*>(cNewObject<X>(&m_gamePool, nullptr));
        m_owned.push_back(object);
        return object;
    }
    // The owner is the action that will use the number. That is why the number is not added to
    // m_owned.
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, owner));
        number->m_fValue = value;
        return number;
    }
    // The timer as a fixed selection: the participant the scripts see as their initiator.
    gcDesiredTimer* Participant(cBase* owner) {
        auto* participant = static_cast<gcDesiredTimer*>(cNewObject<gcDesiredTimer>(&m_gamePool, owner));
        participant->m_Helper.m_hObject = m_pTimer;
        return participant;
    }
    // Builds an action with the timer as participant and the given number as Param1. A null
    // cinematic is allowed: the refusal cases depend on it, and operations that select something
    // else have their own field set by the test afterwards.
    gcDoPlayCinematic* Cinematic(int op, gcCinematic* cinematic, float param) {
        auto* action = Make<gcDoPlayCinematic>();
        action->m_nOperation = op;
        action->m_hCinematic = cinematic;
        action->m_pParticipant.Set(Participant(action));
        action->m_params.SetAt(0, Number(action, param));
        return action;
    }
    // Gives the first run with that tag, or null when no such event has run. The pointer leads
    // into the shared list of runs, so it must be fetched again after that list is cleared.
    static const tCinematicRun* RunOf(const std::string& tag) {
        for (const tCinematicRun& run : CinematicRuns())
            if (run.tag == tag) return &run;
        return nullptr;
    }
    // The writer is told the buffer's size, and the text is copied into the returned string before
    // the buffer goes out of scope.
    static std::string Line(const gcExpression& node) {
        char buffer[256];
        cTextWriter text(buffer, sizeof(buffer));
        node.DescribeLine(text);
        return buffer;
    }

    gcTimerGroup* m_pTimers = nullptr;
    gcTimer* m_pTimer = nullptr;
    // The actions run as a map's scripts run them.
    gcEventParams m_params{};
    gcScriptFrame m_frame{};
    gcScriptContext* m_pContext = nullptr;
    std::vector<cBase*> m_owned;
};

// Operations 0 and 3 play for the participant with Param1; the first event's script sees both.
TEST_F(CinematicActionTest, ACinematicPlaysForItsParticipantWithItsParameter) {
    gcCinematic* scene = MakeCinematic({0}, 1, "Intro");
    EXPECT_EQ(Cinematic(gcDoPlayCinematic::OP_PLAY, scene, 1.5f)->Execute(), 0.0f);
    // The event's script is looked up only after a step, since Execute is asked to start the
    // cinematic, not to run it through.
    Step(1);
    const tCinematicRun* first = RunOf("e0");
    // This has to be an assertion that stops the test, as the next lines read through the pointer.
    // On failure the tags that did run are printed.
    ASSERT_NE(first, nullptr) << Tags();
    EXPECT_EQ(first->initiator, m_pTimer);
    EXPECT_FLOAT_EQ(first->p1, 1.5f);
    // Ends the first scene so that it can't add runs to the second half, which looks at the
    // external cinematic alone.
    EndAll();

    auto* externals =
        static_cast<gcExternalCinematicGroup*>(cNewObject<gcExternalCinematicGroup>(&m_gamePool, nullptr));
    // The group isn't made through Make, so it is listed by hand. The external cinematic is
    // created inside the group and is not listed itself.
    m_owned.push_back(externals);
    auto* external = static_cast<gcExternalCinematic*>(
        externals->CreateObject(gcExternalCinematic::Type(), cGUID(0xE1, 1), &m_gamePool, false, false));
    // Drops the runs of the first half, which also leaves the pointer in first stale until it is
    // fetched again below.
    CinematicRuns().clear();
    AddEvent(&external->GetCinematic(), 0, "x0");
    // The selection goes through m_hExternalCinematic, so the plain cinematic stays null. The
    // parameter is 2.5 and not 1.5 again, so a value left over from the first half would fail the
    // check.
    gcDoPlayCinematic* action = Cinematic(gcDoPlayCinematic::OP_PLAY_EXTERNAL, nullptr, 2.5f);
    action->m_hExternalCinematic = external;
    EXPECT_EQ(action->Execute(), 0.0f);
    Step(1);
    first = RunOf("x0");
    ASSERT_NE(first, nullptr) << Tags();
    EXPECT_EQ(first->initiator, m_pTimer);
    EXPECT_FLOAT_EQ(first->p1, 2.5f);
    EndAll();
}

TEST_F(CinematicActionTest, SelectionsThatFindNothingAreReportedAndStartNothing) {
    // Each operation is run with its own selection left empty. Playing by index has a different
    // text, since with no map loaded there is no list to look an index up in.
    const struct {
        int op;
        const char* text;
    } cases[] = {
        {gcDoPlayCinematic::OP_PLAY, "Action/Evaluation: Selects invalid cinematic"},
        {gcDoPlayCinematic::OP_PLAY_STREAMED, "Action/Evaluation: Selects invalid streamed cinematic"},
        {gcDoPlayCinematic::OP_PLAY_EXTERNAL, "Action/Evaluation: Selects invalid external cinematic"},
        {gcDoPlayCinematic::OP_PLAY_STREAMED_BY_INDEX,
         "Cannot play streamed cinematic with no map or regions loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // A new capture for each case, so a report from an earlier operation can't satisfy a later
        // one.
        cLogCapture log;
        EXPECT_EQ(Cinematic(c.op, nullptr, 1.0f)->Execute(), 0.0f);
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
        EXPECT_EQ(gcCinematicInstance::GetFirst(), nullptr);
    }
    // Nothing current: a stop ends nothing and sends nothing.
    cRecordingClient client;
    // The role is set to server because only then could a stop have clients to tell. The count of
    // 0 therefore comes from there being no current cinematic.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    EXPECT_EQ(Cinematic(gcDoPlayCinematic::OP_STOP_CURRENT, nullptr, 0.0f)->Execute(), 0.0f);
    EXPECT_EQ(client.Count(gcMsgSkipCinematic::TYPE_ID), 0);
}

// A client does nothing unless a full-screen streamed cinematic plays there.
TEST_F(CinematicActionTest, AClientStartsNothing) {
    gcCinematic* scene = MakeCinematic({0}, 1, "Intro");
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    // The same call starts the scene in the first test. Execute answers 0.0 either way, so the
    // missing instance is what shows that the client held back.
    EXPECT_EQ(Cinematic(gcDoPlayCinematic::OP_PLAY, scene, 1.0f)->Execute(), 0.0f);
    EXPECT_EQ(gcCinematicInstance::GetFirst(), nullptr);
    auto* movie = Make<gcDoPlayMovie>();
    movie->m_movieName = cName("Intro");
    EXPECT_EQ(movie->Execute(), 0.0f);
    EXPECT_TRUE(Played().empty());
}

TEST_F(CinematicActionTest, Lines) {
    gcCinematic* scene = MakeCinematic({0}, 1, "Intro");
    gcDoPlayCinematic* play = Cinematic(gcDoPlayCinematic::OP_PLAY, scene, 1.5f);
    EXPECT_EQ(Line(*play), "PlayCinematic( Intro, 1.500 )");
    play->m_params.SetAt(0, nullptr);
    // Without Param1 the comma goes too, not just the number.
    EXPECT_EQ(Line(*play), "PlayCinematic( Intro )");
    play->m_nOperation = gcDoPlayCinematic::OP_PLAY_STREAMED;
    play->m_streamedCinematic = cTypedGUID<gcStreamedCinematic>(cGUID(1, 2));
    // Each half of the GUID is written as eight hex digits: 1 gives 00000001 and 2 gives 00000002,
    // joined without a separator.
    EXPECT_EQ(Line(*play), "PlayStreamedCinematic( 0000000100000002 )");
    play->m_nOperation = gcDoPlayCinematic::OP_STOP_CURRENT;
    EXPECT_EQ(Line(*play), "StopCurrentCinematic( )");
    play->m_nOperation = gcDoPlayCinematic::OP_PLAY_STREAMED_BY_INDEX;
    play->m_group.Set(Number(play, 0.0f));
    play->m_params.SetAt(0, Number(play, 3.0f));
    // The group and Param1 are value nodes and print with three decimals. The index has no node
    // here and prints as a bare 0.
    EXPECT_EQ(Line(*play), "PlayStreamedCinematic( 0.000, 0, 3.000 )");

    auto* movie = Make<gcDoPlayMovie>();
    movie->m_movieName = cName("Intro");
    EXPECT_EQ(Line(*movie), "PlayMovie( Intro )");
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_CINEMATIC;
    movie->m_hCinematic = MakeCinematic({0}, 2, "Cut1");
    EXPECT_EQ(Line(*movie), "PlayMovie( Intro, Cinematic=Cut1 )");
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_STREAMED;
    movie->m_streamedCinematic = cTypedGUID<gcStreamedCinematic>(cGUID(1, 2));
    EXPECT_EQ(Line(*movie), "PlayMovie( Intro, StreamedCinematic=0000000100000002 )");
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_STREAMED_BY_INDEX;
    movie->m_group.Set(Number(movie, 1.0f));
    movie->m_index.Set(Number(movie, 2.0f));
    EXPECT_EQ(Line(*movie), "PlayMovie( Intro, StreamedCinematic=1.000, 2.000 )");
}

// The request carries the name, the flag, the cinematic, the participant and Param1; the clients
// hear the fixed name once, flushed at once.
TEST_F(CinematicActionTest, AMovieTakesItsNameAndCinematicAndTellsTheClients) {
    // The client is marked as having loaded the map before the server role is set and the movie is
    // asked for, so it is ready to be sent to when Execute runs.
    cRecordingClient client;
    ASSERT_NE(client.ToClient(), nullptr);
    client.ToClient()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    gcCinematic* scene = MakeCinematic({0}, 1, "Cut1");
    auto* movie = Make<gcDoPlayMovie>();
    movie->m_movieName = cName("Intro");
    movie->m_bSkippable = false;
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_CINEMATIC;
    movie->m_hCinematic = scene;
    movie->m_pParticipant.Set(Participant(movie));
    movie->m_cinematicValue.Set(Number(movie, 1.5f));
    // The skip delay reaches the player as fMinSeconds, so 2.0 here is the 2.0 checked below.
    movie->m_skipDelay.Set(Number(movie, 2.0f));
    EXPECT_EQ(movie->Execute(), 0.0f);
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0].name, "Intro");
    EXPECT_FALSE(Played()[0].skippable);
    EXPECT_EQ(Played()[0].cinematic, scene);
    EXPECT_EQ(Played()[0].initiator, m_pTimer);
    EXPECT_FLOAT_EQ(Played()[0].value, 1.5f);
    EXPECT_FLOAT_EQ(Played()[0].minSeconds, 2.0f);
    EXPECT_EQ(client.Count(gcMsgPlayMovie::TYPE_ID), 1);

    // A name value plays its text; the clients still hear the fixed name.
    auto* name = static_cast<tStringConst*>(cNewObject<tStringConst>(&m_gamePool, movie));
    name->m_text = u"Outro";
    movie->m_pMovieNameValue.Set(name);
    EXPECT_EQ(movie->Execute(), 0.0f);
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_EQ(Played()[1].name, "Outro");
    // The count runs on from the first movie: 2 means one message for each of the two.
    EXPECT_EQ(client.Count(gcMsgPlayMovie::TYPE_ID), 2);

    // A selection that finds nothing plays nothing and tells no client.
    movie->m_hCinematic = nullptr;
    // One capture can serve all three kinds because their texts differ and none contains another.
    cLogCapture log;
    EXPECT_EQ(movie->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid cinematic"));
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_STREAMED_BY_INDEX;
    EXPECT_EQ(movie->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Cannot play movie with streamed cinematic with no map or regions loaded"));
    movie->m_nCinematicKind = gcDoPlayMovie::KIND_STREAMED;
    EXPECT_EQ(movie->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid streamed cinematic"));
    EXPECT_EQ(Played().size(), 2u);
    EXPECT_EQ(client.Count(gcMsgPlayMovie::TYPE_ID), 2);
}

// A name from a value is a file name of the movie folder or nothing is played, and nothing is sent.
TEST_F(CinematicActionTest, NamesOutsideTheMovieFolderAreRefused) {
    cRecordingClient client;
    client.ToClient()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    auto* movie = Make<gcDoPlayMovie>();
    // The fixed name is a valid one throughout. An empty text from the value is therefore refused
    // and does not fall back on "Intro".
    movie->m_movieName = cName("Intro");
    auto* name = static_cast<tStringConst*>(cNewObject<tStringConst>(&m_gamePool, movie));
    movie->m_pMovieNameValue.Set(name);
    // The second column is the name as the report shows it: the line break and the accented letter
    // each turn into a question mark, while slashes and the colon stay readable.
    const struct {
        std::u16string text;
        const char* shown;
    } cases[] = {
        {u"", ""},
        {u"../Games/0000000100000001", "../Games/0000000100000001"},
        {u"a/b", "a/b"},
        {u"a\\b", "a\\b"},
        {u"c:intro", "c:intro"},
        {u"in\ntro", "in?tro"},
        {u"caf\u00e9", "caf?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        name->m_text = c.text;
        cLogCapture log;
        EXPECT_EQ(movie->Execute(), 0.0f);
        EXPECT_TRUE(log.Contains(std::string("PlayMovie: [") + c.shown + "] is not a movie name"));
        EXPECT_TRUE(Played().empty());
    }
    // Checked once after the loop, so it covers every case of the table.
    EXPECT_EQ(client.Count(gcMsgPlayMovie::TYPE_ID), 0);
    // The longest accepted name has 255 characters; one more is refused.
    EXPECT_TRUE(gcGame::IsMovieName(std::string(255, 'a').c_str()));
    EXPECT_FALSE(gcGame::IsMovieName(std::string(256, 'a').c_str()));
}

// A movie asked for while one plays (from the scripts of its cinematic) is refused.
TEST_F(CinematicActionTest, AMovieInsideAMovieIsRefused) {
    // Static because the player below is a lambda without captures and can reach nothing local.
    static gcDoPlayMovie* s_inner = nullptr;
    // Starts at -1, so a player that was never called can be told from one whose inner movie gave
    // no report, which sets 0.
    static int s_innerResult = -1;
    s_inner = Make<gcDoPlayMovie>();
    s_inner->m_movieName = cName("Inner");
    // The lambda runs inside the outer action's Execute, so the inner movie is asked for while the
    // outer one still counts as playing. The outer request is recorded afterwards.
    gcGame::SetMoviePlayer([](const gcGame::MovieRequest& request) {
        cLogCapture log;
        s_inner->Execute();
        s_innerResult = log.Contains("PlayMovie: [Inner] not played, a movie is playing") ? 1 : 0;
        return RecordMovie(request);
    });
    auto* outer = Make<gcDoPlayMovie>();
    outer->m_movieName = cName("Outer");
    EXPECT_EQ(outer->Execute(), 0.0f);
    EXPECT_EQ(s_innerResult, 1);
    // A single entry shows that the inner request never reached the player.
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0].name, "Outer");
}

}  // namespace
