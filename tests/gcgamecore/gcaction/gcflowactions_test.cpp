#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/actiontestnodes.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdoevaluation.h"
#include "gcgamecore/gcaction/gcdoreturn.h"
#include "gcgamecore/gcaction/gcdosetstringvalue.h"
#include "gcgamecore/gcaction/gcdosetvalue.h"
#include "gcgamecore/gcaction/gcdoswitch.h"
#include "gcgamecore/gcaction/gcdoswitchcase.h"
#include "gcgamecore/gcaction/gcdowhile.h"
#include "gcgamecore/gcaction/gcvalcaserange.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/scripttestnodes.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Scripts of flow actions, built in a pool and run through an event.
class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeRuns().clear();
        m_pEvent = New<gcEvent>(nullptr);
    }
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        delete m_pEvent;
    }

    template <class T>
    T* New(cBase* owner) {
        return static_cast<T*>(cNewObject<T>(&m_pool, owner));
    }
    tDoProbe* Probe(cBase* owner, char tag, float answer = 1.0f) {
        auto* probe = New<tDoProbe>(owner);
        probe->m_nTag = tag;
        probe->m_fAnswer = answer;
        return probe;
    }
    tValConst* Const(cBase* owner, float value) {
        auto* constant = New<tValConst>(owner);
        constant->m_fValue = value;
        return constant;
    }
    gcDoWhile* While(cBase* owner, gcValue* condition) {
        auto* loop = New<gcDoWhile>(owner);
        if (condition) {
            condition->SetOwner(loop);
            loop->m_pCondition.Set(condition);
        }
        return loop;
    }
    gcDoSwitchCase* Case(cBase* owner, float value) {
        auto* node = New<gcDoSwitchCase>(owner);
        node->m_pCondition0.Set(Const(node, value));
        return node;
    }
    gcExpressionList& Script() { return m_pEvent->GetList(); }
    // Raises the event on the fixture's frame.
    float Raise() { return m_pEvent->Raise(m_params, m_frame); }
    // Runs one action inside a script context on the fixture's frame.
    float RunAction(gcExpression& action) {
        gcScriptContext context(&m_params, &m_frame, m_pEvent);
        return action.Execute();
    }
    static std::string Runs() {
        std::string text;
        for (const std::string& run : ProbeRuns()) text += run;
        return text;
    }

    cStaticMemPool m_pool{"FlowActions", 0x40000, 0};
    gcEvent* m_pEvent = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
};

// A while body of A, break, B runs A once; the break flag is clear after the loop and the actions
// after it run.
TEST_F(FlowTest, ABreakLeavesTheWhile) {
    gcDoWhile* loop = While(m_pEvent, Const(nullptr, 1.0f));
    loop->m_actions.Append(Probe(loop, 'A'));
    loop->m_actions.Append(New<gcDoBreak>(loop));
    loop->m_actions.Append(Probe(loop, 'B'));
    Script().Append(loop);
    Script().Append(Probe(m_pEvent, 'C'));
    Raise();
    EXPECT_EQ(Runs(), "AC");
    EXPECT_FALSE(m_frame.IsBreak());
}

// A break inside an if branch inside a while leaves the while.
TEST_F(FlowTest, ABreakInsideAnIfLeavesTheWhile) {
    gcDoWhile* loop = While(m_pEvent, Const(nullptr, 1.0f));
    auto* branch = New<gcDoEvaluation>(loop);
    branch->m_pCondition.Set(Const(branch, 1.0f));
    branch->m_ifActions.Append(Probe(branch, 'A'));
    branch->m_ifActions.Append(New<gcDoBreak>(branch));
    loop->m_actions.Append(branch);
    loop->m_actions.Append(Probe(loop, 'B'));
    Script().Append(loop);
    Script().Append(Probe(m_pEvent, 'C'));
    Raise();
    EXPECT_EQ(Runs(), "AC");
}

// A return inside a while inside a case stops everything; the raise answers its value.
TEST_F(FlowTest, AReturnStopsTheWholeRun) {
    for (bool withValue : {true, false}) {
        SCOPED_TRACE(withValue);
        ProbeRuns().clear();
        Script().Clear();
        auto* branch = New<gcDoSwitch>(m_pEvent);
        branch->m_pValue.Set(Const(branch, 1.0f));
        gcDoSwitchCase* first = Case(branch, 1.0f);
        gcDoWhile* loop = While(first, Const(nullptr, 1.0f));
        auto* ret = New<gcDoReturn>(loop);
        if (withValue) ret->m_pValue.Set(Const(ret, 2.5f));
        loop->m_actions.Append(Probe(loop, 'A'));
        loop->m_actions.Append(ret);
        loop->m_actions.Append(Probe(loop, 'B'));
        first->m_actions.Append(loop);
        first->m_actions.Append(Probe(first, 'C'));
        branch->m_cases.Append(first);
        branch->m_cases.Append(Probe(branch, 'D'));
        branch->m_default.Append(Probe(branch, 'E'));
        Script().Append(branch);
        Script().Append(Probe(m_pEvent, 'F'));
        EXPECT_EQ(Raise(), withValue ? 2.5f : 0.0f);
        EXPECT_EQ(Runs(), "A");
    }
}

// A break outside any loop or switch ends the run; the frame's return value stays.
TEST_F(FlowTest, ABreakOutsideALoopEndsTheRun) {
    Script().Append(Probe(m_pEvent, 'A'));
    Script().Append(New<gcDoBreak>(m_pEvent));
    Script().Append(Probe(m_pEvent, 'B'));
    m_frame.fReturn = 4.0f;
    EXPECT_EQ(Raise(), 4.0f);
    EXPECT_EQ(Runs(), "A");
}

// A break in the inner of two whiles ends only the inner one.
TEST_F(FlowTest, NestedWhilesBreakTheInnerOnly) {
    auto* countdown = New<tValCountdown>(nullptr);
    countdown->m_nLeft = 2;
    gcDoWhile* outer = While(m_pEvent, countdown);
    gcDoWhile* inner = While(outer, Const(nullptr, 1.0f));
    inner->m_actions.Append(Probe(inner, 'A'));
    inner->m_actions.Append(New<gcDoBreak>(inner));
    inner->m_actions.Append(Probe(inner, 'B'));
    outer->m_actions.Append(inner);
    outer->m_actions.Append(Probe(outer, 'C'));
    Script().Append(outer);
    Raise();
    EXPECT_EQ(Runs(), "ACAC");
}

// Cases of 1, 2 and a range of 5 to 7; NaN matches nothing.
TEST_F(FlowTest, SwitchCasesAndRanges) {
    auto* branch = New<gcDoSwitch>(nullptr);
    auto* value = Const(branch, 0.0f);
    branch->m_pValue.Set(value);
    gcDoSwitchCase* one = Case(branch, 1.0f);
    one->m_actions.Append(Probe(one, '1'));
    gcDoSwitchCase* two = Case(branch, 2.0f);
    two->m_actions.Append(Probe(two, '2'));
    auto* ranged = New<gcDoSwitchCase>(branch);
    auto* range = New<gcValCaseRange>(ranged);
    range->m_pLow.Set(Const(range, 5.0f));
    range->m_pHigh.Set(Const(range, 7.0f));
    ranged->m_pCondition0.Set(range);
    ranged->m_actions.Append(Probe(ranged, 'R'));
    branch->m_cases.Append(one);
    branch->m_cases.Append(two);
    branch->m_cases.Append(ranged);
    branch->m_default.Append(Probe(branch, 'D'));
    const struct {
        float value;
        const char* runs;
        float answer;
    } cases[] = {{1, "1", 1}, {2, "2", 1}, {5, "R", 1},   {6, "R", 1},     {7, "R", 1},
                 {4, "D", 0}, {8, "D", 0}, {NaN, "D", 0}, {-1e30f, "D", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ProbeRuns().clear();
        value->m_fValue = c.value;
        EXPECT_EQ(RunAction(*branch), c.answer);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_FALSE(m_frame.IsBreak());
    }
    delete branch;
}

// A case scans its slots up to the first empty one; an empty case list runs the default; a plain
// action in the case list ends the switch.
TEST_F(FlowTest, CaseSlotsAndPlainActions) {
    auto* gap = New<gcDoSwitchCase>(nullptr);
    gap->m_pCondition0.Set(Const(gap, 1.0f));
    gap->m_pCondition2.Set(Const(gap, 3.0f));
    gap->m_actions.Append(Probe(gap, 'G'));
    gcDoSwitch::s_fSwitchValue = 3.0f;
    EXPECT_EQ(RunAction(*gap), 0.0f);
    gcDoSwitch::s_fSwitchValue = 1.0f;
    EXPECT_EQ(RunAction(*gap), 1.0f);
    EXPECT_EQ(Runs(), "G");
    delete gap;

    auto* empty = New<gcDoSwitch>(nullptr);
    empty->m_default.Append(Probe(empty, 'D'));
    ProbeRuns().clear();
    EXPECT_EQ(RunAction(*empty), 0.0f);
    EXPECT_EQ(Runs(), "D");
    delete empty;

    auto* plain = New<gcDoSwitch>(nullptr);
    plain->m_pValue.Set(Const(plain, 4.0f));
    plain->m_cases.Append(Probe(plain, 'Z', 0.0f));
    plain->m_cases.Append(Probe(plain, 'P'));
    plain->m_cases.Append(Case(plain, 4.0f));
    plain->m_default.Append(Probe(plain, 'D'));
    ProbeRuns().clear();
    EXPECT_EQ(RunAction(*plain), 1.0f);
    EXPECT_EQ(Runs(), "ZP");
    delete plain;
}

// A missing switch value is 0.0; a range with a missing bound matches nothing.
TEST_F(FlowTest, MissingValuesAndBounds) {
    auto* branch = New<gcDoSwitch>(nullptr);
    gcDoSwitchCase* zero = Case(branch, 0.0f);
    zero->m_actions.Append(Probe(zero, '0'));
    branch->m_cases.Append(zero);
    EXPECT_EQ(RunAction(*branch), 1.0f);
    EXPECT_EQ(Runs(), "0");
    delete branch;

    auto* range = New<gcValCaseRange>(nullptr);
    range->m_pLow.Set(Const(range, 1.0f));
    gcDoSwitch::s_fSwitchValue = 16777216.0f;
    EXPECT_TRUE(std::isnan(range->Execute()));
    delete range;
}

// A nested switch overwrites the switch value; the outer one does not restore it.
TEST_F(FlowTest, ANestedSwitchOverwritesTheValue) {
    auto* outer = New<gcDoSwitch>(nullptr);
    outer->m_pValue.Set(Const(outer, 1.0f));
    gcDoSwitchCase* first = Case(outer, 1.0f);
    auto* inner = New<gcDoSwitch>(first);
    inner->m_pValue.Set(Const(inner, 9.0f));
    first->m_actions.Append(inner);
    outer->m_cases.Append(first);
    EXPECT_EQ(RunAction(*outer), 1.0f);
    EXPECT_EQ(gcDoSwitch::s_fSwitchValue, 9.0f);
    delete outer;
}

// A condition that stays non-zero runs the body exactly 10000 times with one report.
TEST_F(FlowTest, AnEndlessWhileIsBroken) {
    gcDoWhile* loop = While(nullptr, Const(nullptr, 1.0f));
    auto* probe = Probe(loop, 'A');
    loop->m_actions.Append(probe);
    m_frame.fReturn = 3.0f;
    cLogCapture log;
    EXPECT_EQ(RunAction(*loop), 3.0f);
    EXPECT_EQ(ProbeRuns().size(), 10000u);
    EXPECT_EQ(log.Count("While loop is too long. Broken at 10000 iterations!"), 1);
    delete loop;

    ProbeRuns().clear();
    gcDoWhile* endless = While(nullptr, nullptr);
    endless->m_actions.Append(Probe(endless, 'B'));
    cLogCapture again;
    EXPECT_EQ(RunAction(*endless), 0.0f);
    EXPECT_TRUE(again.Contains("While loop has no end condition!"));
    EXPECT_TRUE(ProbeRuns().empty());
    delete endless;
}

// During the body the iterator object is null; the one from before is back after the loop.
TEST_F(FlowTest, TheLoopKeepsTheIterator) {
    static bool s_bNullInBody;
    s_bNullInBody = false;
    tDoProbe::s_pOnRun = [] { s_bNullInBody = gcScriptContext::GetFrame()->pIterator == nullptr; };
    auto* countdown = New<tValCountdown>(nullptr);
    gcDoWhile* loop = While(nullptr, countdown);
    loop->m_actions.Append(Probe(loop, 'A'));
    gcDoBreak before;
    m_frame.pIterator = &before;
    RunAction(*loop);
    EXPECT_TRUE(s_bNullInBody);
    EXPECT_EQ(m_frame.pIterator, &before);
    delete loop;
}

// Conditions: 0.0 runs the else list (nothing when empty) and answers the frame's return value;
// -0.5 and NaN run the if list; a missing condition counts as 0.0.
TEST_F(FlowTest, EvaluationChoosesTheList) {
    const struct {
        bool present;
        float condition;
        bool withElse;
        const char* runs;
    } cases[] = {{true, 0.0f, false, ""},
                 {true, 0.0f, true, "E"},
                 {true, -0.5f, true, "I"},
                 {true, NaN, true, "I"},
                 {false, 1.0f, true, "E"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs);
        ProbeRuns().clear();
        auto* branch = New<gcDoEvaluation>(nullptr);
        if (c.present) branch->m_pCondition.Set(Const(branch, c.condition));
        branch->m_ifActions.Append(Probe(branch, 'I'));
        if (c.withElse) branch->m_elseActions.Append(Probe(branch, 'E'));
        m_frame = gcScriptFrame();
        EXPECT_EQ(RunAction(*branch), 0.0f);
        EXPECT_EQ(Runs(), c.runs);
        delete branch;
    }
}

// "else if" for the only action of an evaluation's else list, "if" otherwise.
TEST_F(FlowTest, ElseIfLines) {
    auto* outer = New<gcDoEvaluation>(nullptr);
    auto* nested = New<gcDoEvaluation>(outer);
    outer->m_elseActions.Append(nested);
    auto text = [](const gcExpression& node) {
        char buffer[64];
        cTextWriter writer(buffer, sizeof(buffer));
        node.Describe(writer);
        return std::string(buffer);
    };
    EXPECT_EQ(text(*outer), "if");
    EXPECT_EQ(text(*nested), "else if");
    outer->m_elseActions.Append(Probe(outer, 'A'));
    EXPECT_EQ(text(*nested), "if");
    auto* inIf = New<gcDoEvaluation>(outer);
    outer->m_ifActions.Append(inIf);
    EXPECT_EQ(text(*inIf), "if");
    delete outer;
}

// Operators on a variable holding 3 with a value of 4, and the IEEE divisions.
TEST_F(FlowTest, SetValueOperators) {
    const struct {
        int32_t op;
        float current, value, stored;
        int reads, writes;
    } cases[] = {{0, 3, 4, 4, 0, 1},     {1, 3, 4, 7, 1, 1},        {2, 3, 4, -1, 1, 1},  {3, 3, 4, 12, 1, 1},
                 {4, 3, 4, 0.75f, 1, 1}, {4, 1, 0, INFINITY, 1, 1}, {4, 0, 0, NaN, 1, 1}, {7, 3, 4, 3, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        auto* set = New<gcDoSetValue>(nullptr);
        auto* target = New<tLValCounter>(set);
        target->m_fValue = c.current;
        set->m_nOp = c.op;
        set->m_pLValue.Set(target);
        set->m_pValue.Set(Const(set, c.value));
        EXPECT_EQ(RunAction(*set), c.value);
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(target->m_fValue));
        else
            EXPECT_EQ(target->m_fValue, c.stored);
        EXPECT_EQ(target->m_nReads, c.reads);
        EXPECT_EQ(target->m_nWrites, c.writes);
        delete set;
    }
}

// Without a target or a value nothing is evaluated or stored.
TEST_F(FlowTest, SetValueWithoutAnOperand) {
    auto* set = New<gcDoSetValue>(nullptr);
    set->m_nOp = 1;
    auto* target = New<tLValCounter>(set);
    set->m_pLValue.Set(target);
    EXPECT_EQ(RunAction(*set), 0.0f);
    EXPECT_EQ(target->m_nReads + target->m_nWrites, 0);
    set->m_pLValue.Clear();
    set->m_pValue.Set(Const(set, 4.0f));
    EXPECT_EQ(RunAction(*set), 0.0f);
    delete set;
}

TEST_F(FlowTest, SetString) {
    auto* set = New<gcDoSetStringValue>(nullptr);
    {
        cLogCapture log;
        EXPECT_EQ(RunAction(*set), 0.0f);
        EXPECT_TRUE(log.Contains("Invalid string assignment. Destination value is invalid."));
    }
    auto* dest = New<tStringLVal>(set);
    dest->m_text = u"old";
    set->m_pDest.Set(dest);
    EXPECT_EQ(RunAction(*set), 1.0f);
    EXPECT_EQ(dest->m_text, u"");
    EXPECT_EQ(dest->m_nSets, 1);
    auto* source = New<tStringConst>(set);
    source->m_text = std::u16string(5000, u'x');
    set->m_pSource.Set(source);
    EXPECT_EQ(RunAction(*set), 1.0f);
    EXPECT_EQ(dest->m_text.size(), 4095u);
    delete set;
}

}  // namespace
