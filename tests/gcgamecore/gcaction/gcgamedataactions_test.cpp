// The log, timer and trigger actions: the log's line at each level, its texts and a record's
// unterminated text; the timer and trigger switched through a fixed selection, refused on a
// network client and answering 0.0 for a selection that finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/ctextwriter.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcaction/gcdotablequery.h"
#include "gcgamecore/gcaction/gcdotimeractivate.h"
#include "gcgamecore/gcaction/gcdotriggeractivate.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gctablecolumnbyte.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// Helpers shared by the log, timer, trigger and table query tests: Log builds a log action from
// plain values and Line gives an action's editor text.
class GameDataActionTest : public GameDataTest {
protected:
    // The network role is static state that outlives a test. Resetting it here keeps a test that
    // made itself a client from changing the outcome of the next one.
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        GameDataTest::TearDown();
    }
    // Builds a log action whose values fill the three parameter slots in order, leaving slot skip
    // empty; -1 skips none. There is no bounds check, so pass at most three values, or two when a
    // slot is skipped.
    gcDoLog* Log(int level, const char* text, std::vector<float> values, int skip = -1) {
        auto* log = Make<gcDoLog>();
        log->m_nLevel = level;
        for (const char* c = text; *c; ++c) log->m_text.Add(*c);
        if (*text) log->m_text.Add('\0');
        cBasePtr<gcValue>* slots[] = {&log->m_pParam0, &log->m_pParam1, &log->m_pParam2};
        for (size_t i = 0, slot = 0; i < values.size(); ++i, ++slot) {
            // With values 1.5 and 2.0 and skip 1, slot 0 gets 1.5, slot 1 stays empty and slot 2
            // gets 2.0.
            if (int(slot) == skip) ++slot;
            gcValNumber* number = Make<gcValNumber>(log);
            number->m_fValue = values[i];
            slots[slot]->Set(number);
        }
        return log;
    }
    static std::string Line(const gcExpression& node) {
        char buffer[256];
        cTextWriter text(buffer, sizeof(buffer));
        node.DescribeLine(text);
        return buffer;
    }
};

// Each level's line, on the log tap: what is written, at which level, and the answer.
TEST_F(GameDataActionTest, TheLogWritesItsLineAtItsLevel) {
    // Levels 0 and 3 both write nothing but differ in their answer: the comment gives 0.0, the
    // unknown level 1.0.
    const struct {
        const char* name;
        int level;
        const char* text;
        std::vector<float> values;
        int skip;  // an empty slot before the values that follow it
        // Null means that no line is expected; logLevel is then not looked at.
        const char* line;
        int logLevel;
        float answer;
    } cases[] = {
        {"information with two values", 1, "x", {1.5f, 2.0f}, -1, "Log: x: 1.5, 2", LOG_INFO, 1.0f},
        {"an empty text", 1, "", {}, -1, "Log: ???", LOG_INFO, 1.0f},
        {"an empty slot ends the values", 1, "x", {1.5f, 2.0f}, 1, "Log: x: 1.5", LOG_INFO, 1.0f},
        {"a text is never a format", 1, "%s%n%s", {}, -1, "Log: %s%n%s", LOG_INFO, 1.0f},
        {"a warning", 2, "w", {3.0f}, -1, "Log: w: 3", LOG_WARNING, 1.0f},
        {"a comment", 0, "x", {1.0f}, -1, nullptr, 0, 0.0f},
        {"an unknown level", 3, "x", {1.0f}, -1, nullptr, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gcDoLog* log = Log(c.level, c.text, c.values, c.skip);
        // Created after the action is built and anew for each case, so the counts below cover this
        // one Execute.
        cLogCapture capture;
        EXPECT_EQ(log->Execute(), c.answer);
        if (c.line) {
            EXPECT_EQ(capture.Count("Log: "), 1);
            EXPECT_TRUE(capture.Contains(c.line, c.logLevel));
            // The shorter text "Log: x: 1.5" is also found inside "Log: x: 1.5, 2", so the check
            // above alone would miss a value printed after the empty slot. A comma right after the
            // expected line gives that away.
            EXPECT_FALSE(capture.Contains(std::string(c.line) + ","));
        } else {
            EXPECT_EQ(capture.Count("Log: "), 0);
        }
        delete log;
    }
}

// The switch silences the warning but not the action, which still answers 1.0.
TEST_F(GameDataActionTest, AWarningLogWritesNothingWhileReportsAreOff) {
    gcDoLog* log = Log(2, "w", {});
    const bool was = gc_bReportEnabled;
    gc_bReportEnabled = false;
    cLogCapture capture;
    EXPECT_EQ(log->Execute(), 1.0f);
    // The flag is global, so it goes back to its old value before the checks and later tests see
    // it unchanged.
    gc_bReportEnabled = was;
    EXPECT_EQ(capture.Count("Log: "), 0);
    delete log;
}

// The editor line lists the values up to the first empty slot, and none for a comment.
TEST_F(GameDataActionTest, TheLogsLineTexts) {
    // The editor line prints three decimals where the log prints 1.5 and 2. The backslashes in the
    // expected texts keep the question marks and the bracket from forming a trigraph, which older
    // language modes would turn into a square bracket.
    const struct {
        int level;
        const char* text;
        std::vector<float> values;
        int skip;
        const char* line;
    } cases[] = {
        {1, "x", {1.5f, 2.0f}, -1, "?\?\?( \"x\", 1.500, 2.000 )"},
        {1, "x", {1.5f, 2.0f}, 1, "?\?\?( \"x\", 1.500 )"},
        {1, "x", {}, -1, "?\?\?( \"x\" )"},
        {0, "a note", {1.0f}, -1, "// a note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gcDoLog* log = Log(c.level, c.text, c.values, c.skip);
        EXPECT_EQ(Line(*log), c.line);
        delete log;
    }
}

// A record whose text does not end in a zero reads with one added, so nothing prints past it.
TEST_F(GameDataActionTest, AnUnterminatedTextReadsTerminated) {
    cScratchDir folder;
    const std::string path = folder.Path() + "/log.obj";
    {
        // The inner scope closes the file before it is opened again for reading.
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock block(file, gcDoLog::VERSION);
        tLayAction(file);
        // The record holds the text's length of 2 and its two characters with no zero after them,
        // then level 1 and a -1 for each of the three empty parameters.
        block.WriteU32(2);
        block.WriteU8('h');
        block.WriteU8('i');
        block.WriteInt(1);
        for (int i = 0; i < 3; ++i) block.WriteInt(-1);
        block.End();
    }
    auto* log = Make<gcDoLog>();
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    ASSERT_TRUE(log->Read(file, &m_pool));
    EXPECT_STREQ(log->Text(), "hi");
    cLogCapture capture;
    log->Execute();
    EXPECT_TRUE(capture.Contains("Log: hi", LOG_INFO));
    delete log;
}

// Timers and triggers through a fixed selection inside a script, as a map's scripts run them.
class SwitchActionTest : public GameDataActionTest {
protected:
    // The context stays in place for the whole test, so the tests call Execute directly. It is
    // given pointers to m_params and m_frame, so changes to those members reach the running
    // actions.
    void SetUp() override {
        GameDataActionTest::SetUp();
        m_pContext = new gcScriptContext(&m_params, &m_frame, nullptr);
        m_pTimers = Make<gcTimerGroup>();
        m_pTriggers = Make<gcTriggerGroup>();
    }
    // The groups' objects were created with m_pool, so the groups go before the base fixture is
    // torn down. Actions are not freed here; each test deletes its own.
    void TearDown() override {
        delete m_pContext;
        delete m_pTimers;
        delete m_pTriggers;
        GameDataActionTest::TearDown();
    }
    // Objects of a group, so that a fixed selection's handle names them.
    gcTimer* NewTimer() {
        // Timers and triggers draw on the same counter, so no two objects of a test share a GUID.
        auto* timer = static_cast<gcTimer*>(
            m_pTimers->CreateObject(gcTimer::Type(), cGUID(0x7, ++m_nGuid), &m_pool, false, false));
        timer->SetName("Lap");
        // Far longer than the 120 ticks the timer test advances, so the timer cannot run out
        // during it.
        timer->SetDuration(cTime(6000));
        return timer;
    }
    gcTrigger* NewTrigger() {
        auto* trigger = static_cast<gcTrigger*>(
            m_pTriggers->CreateObject(gcTrigger::Type(), cGUID(0x7, ++m_nGuid), &m_pool, false, false));
        trigger->SetName("Gate");
        return trigger;
    }
    // The handle is set directly, without a lookup by name or GUID. A null timer gives a selection
    // that finds nothing.
    gcDoTimerActivate* TimerAction(gcTimer* timer, bool activate, bool reset) {
        auto* action = Make<gcDoTimerActivate>();
        action->m_timer.m_Helper.m_hObject = timer;
        action->m_bActivate = activate;
        action->m_bReset = reset;
        return action;
    }

    gcEventParams m_params{};
    gcScriptFrame m_frame{};
    gcScriptContext* m_pContext = nullptr;
    gcTimerGroup* m_pTimers = nullptr;
    gcTriggerGroup* m_pTriggers = nullptr;
    uint32_t m_nGuid = 0;
};

// Three actions share one timer, so each step starts from the state the previous one left:
// started, advanced by 120 ticks, reset to 0 while running, then stopped.
TEST_F(SwitchActionTest, TheTimerActionStartsRestartsAndStops) {
    gcTimer* timer = NewTimer();
    gcDoTimerActivate* start = TimerAction(timer, true, false);
    EXPECT_EQ(start->Execute(), 1.0f);
    EXPECT_TRUE(timer->IsRunning());
    // A static call that moves the running timers on; the elapsed time checked next shows that the
    // start took effect.
    gcTimer::UpdateActive(cTime(120));
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 120);
    // Activate with reset: back to 0, still running.
    gcDoTimerActivate* restart = TimerAction(timer, true, true);
    EXPECT_EQ(restart->Execute(), 1.0f);
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 0);
    EXPECT_TRUE(timer->IsRunning());
    // The reset flag is set here too, yet the editor line below reads plain Deactivate: the flag
    // shows only together with activation.
    gcDoTimerActivate* stop = TimerAction(timer, false, true);
    EXPECT_EQ(stop->Execute(), 1.0f);
    EXPECT_FALSE(timer->IsRunning());
    // Stopping a timer that is already stopped still counts as success.
    EXPECT_EQ(stop->Execute(), 1.0f);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(Line(*restart), "Lap.ActivateReset( )");
    EXPECT_EQ(Line(*start), "Lap.Activate( )");
    EXPECT_EQ(Line(*stop), "Lap.Deactivate( )");
    delete start;
    delete restart;
    delete stop;
}

TEST_F(SwitchActionTest, TheTriggerActionSwitchesItsTrigger) {
    gcTrigger* trigger = NewTrigger();
    // m_bActivate is left at its default, which activates; only the second half of the test sets
    // it.
    auto* action = Make<gcDoTriggerActivate>();
    action->m_trigger.m_Helper.m_hObject = trigger;
    EXPECT_EQ(action->Execute(), 1.0f);
    EXPECT_TRUE(trigger->IsActive());
    EXPECT_EQ(Line(*action), "Gate.Activate( )");
    action->m_bActivate = false;
    EXPECT_EQ(action->Execute(), 1.0f);
    EXPECT_FALSE(trigger->IsActive());
    EXPECT_EQ(Line(*action), "Gate.Deactivate( )");
    delete action;
}

// A client of a network game changes no shared state; a selection that finds nothing answers 0.0.
TEST_F(SwitchActionTest, AClientOrAnEmptySelectionChangesNothing) {
    gcTimer* timer = NewTimer();
    gcTrigger* trigger = NewTrigger();
    gcDoTimerActivate* start = TimerAction(timer, true, false);
    auto* on = Make<gcDoTriggerActivate>();
    on->m_trigger.m_Helper.m_hObject = trigger;
    // Both flags are set, so the game is a network game and this side is its client. The timer and
    // trigger are valid here, so the 0.0 answers come from the role alone.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    EXPECT_EQ(start->Execute(), 0.0f);
    EXPECT_EQ(on->Execute(), 0.0f);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_FALSE(trigger->IsActive());
    // Without this the actions below could answer 0.0 for being on a client, and the empty
    // selection would go untested.
    gcNetGame::SetRole(0, 0, nwConnectionHandle());

    gcDoTimerActivate* none = TimerAction(nullptr, true, false);
    auto* noTrigger = Make<gcDoTriggerActivate>();
    cLogCapture capture;
    EXPECT_EQ(none->Execute(), 0.0f);
    EXPECT_EQ(noTrigger->Execute(), 0.0f);
    EXPECT_TRUE(capture.Contains("Action/Evaluation: Selects invalid [Timer]."));
    EXPECT_TRUE(capture.Contains("Action/Evaluation: Selects invalid [Trigger]."));
    for (gcExpression* node : std::vector<gcExpression*>{start, on, none, noTrigger}) delete node;
}

// The table query over a table of its group: the keys sort the rows, a record whose key arrays
// differ in length is evened on reading (so the query's own checks never fire), and a selection
// that finds nothing still answers 1.0.
TEST_F(SwitchActionTest, TheTableQuerySortsTheSelectedTable) {
    // This group belongs to the test and not to the fixture, so it is deleted at the end, after
    // the queries that hold a handle to its table.
    auto* tables = Make<gcTableTemplateGroup>();
    auto* table = static_cast<gcTableTemplate*>(
        tables->CreateObject(gcTableTemplate::Type(), cGUID(0x7, 99), &m_pool, false, false));
    table->SetName("Scores");
    // Two names, for the two columns set below.
    table->m_hColumnNames = MakeEnumeration(2, 77);
    table->Initialize(&m_pool, false);
    table->SetColumn(0, Make<gcTableColumnByte>(table));
    table->SetColumn(1, Make<gcTableColumnFloat>(table));
    {
        cLogCapture quiet;
        table->SetNumRows(6);
    }
    // Only column 1 gets values, and they are all different, so sorting by it leaves no ties and
    // just one possible order.
    const float floats[] = {0.5f, 2.0f, 1.0f, 4.0f, 1.25f, 3.0f};
    for (int r = 0; r < 6; ++r) table->GetColumn(1)->SetFloat(r, floats[r]);

    auto* query = Make<gcDoTableQuery>();
    query->m_table.m_Helper.m_hObject = table;
    auto number = [&](float value) {
        gcValNumber* n = Make<gcValNumber>(query);
        n->m_fValue = value;
        return n;
    };
    query->m_sortColumns.Add(number(1.0f));
    query->m_sortColumns.Add(number(0.0f));
    query->m_sortDirections.Add(number(-1.0f));
    EXPECT_EQ(Line(*query), "TableQuery( Scores, Sort=1.000(-1.000), 0.000(<none>) )");

    // Written with two columns and one direction, read back with one key.
    cScratchDir folder;
    const std::string path = folder.Path() + "/query.obj";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        query->Write(file);
    }
    // A fresh query, so the key counts checked below come from the record alone.
    auto* read = Make<gcDoTableQuery>();
    {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(read->Read(file, &m_pool));
    }
    EXPECT_EQ(read->m_sortColumns.GetSize(), 1);
    EXPECT_EQ(read->m_sortDirections.GetSize(), 1);
    read->m_table.m_Helper.m_hObject = table;  // the test's group is not the pool's
    // This capture stays open to the end of the test: it must hold no assertion after the sort,
    // and the invalid selection's report after the last query.
    cLogCapture log;
    EXPECT_EQ(read->Execute(), 1.0f);
    EXPECT_TRUE(log.Assertions().empty());
    // Direction -1 sorts downwards: 4.0, 3.0, 2.0, 1.25, 1.0 and 0.5 stand in rows 3, 5, 1, 4, 2
    // and 0. The results are row numbers, and the table is read through them.
    std::vector<int> rows;
    for (int k = 0; k < table->GetNumResults(); ++k) rows.push_back(table->GetResultRow(k));
    EXPECT_EQ(rows, (std::vector<int>{3, 5, 1, 4, 2, 0}));

    // Unlike the timer and trigger actions, the query reports the failed selection but does not
    // show it in its answer.
    auto* nothing = Make<gcDoTableQuery>();
    EXPECT_EQ(nothing->Execute(), 1.0f);
    EXPECT_TRUE(log.Contains("Selects invalid"));
    for (gcExpression* node : std::vector<gcExpression*>{query, read, nothing}) delete node;
    delete tables;
}

}  // namespace
