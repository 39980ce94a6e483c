// The values through which scripts read and write named data: constants, variables, the running
// script's slots, enumeration entries, random numbers and the state timer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalconstant.h"
#include "gcgamecore/gcvalue/gcvalenumerationentry.h"
#include "gcgamecore/gcvalue/gcvaleventvar.h"
#include "gcgamecore/gcvalue/gcvalexternalvariable.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "gcgamecore/gcvalue/gcvalrandomnumber.h"
#include "gcgamecore/gcvalue/gcvalstatetimer.h"
#include "gcgamecore/gcvalue/gcvalvariable.h"
#include "valuefamily.h"

namespace {

// Covers values that stand for a place where data is kept. Tests set up a node's fields, run
// Execute and SetValue, then look at the frame, variable or timer itself to see that the write
// arrived there. The nodes they make are deleted at the end of each test.
class ValSlotsTest : public ValueFamilyTest {
protected:
    static std::string Text(const gcExpression& node) {
        char buffer[128];
        // The writer is given the buffer's size with it; the returned string is a copy, so the
        // local buffer may go.
        cTextWriter text(buffer, sizeof(buffer));
        node.Describe(text);
        return buffer;
    }
    gcValEventVar* EventVar(uint32_t kind, uint32_t index) {
        auto* value = Make<gcValEventVar>();
        value->m_nKind = kind;
        // The index is stored as given, without the clamp that reading a record applies, which
        // lets tests try indices beyond the range.
        value->m_nIndex = index;
        return value;
    }
    gcValRandomNumber* Random(uint32_t mode, bool integer, float a, float b) {
        auto* value = Make<gcValRandomNumber>();
        value->m_nMode = mode;
        value->m_bInteger = integer;
        // In range mode the two operands are the low and high bounds; in tolerance mode they are
        // the centre and the distance allowed to either side.
        value->m_pFirst.Set(Number(a, value));
        value->m_pSecond.Set(Number(b, value));
        return value;
    }
};

TEST_F(ValSlotsTest, EventVariablesDescribeTheirSlot) {
    const struct {
        uint32_t m_nKind, m_nIndex;
        const char* m_sText;
    } cases[] = {{0, 2, "[Param3]"}, {1, 15, "[Temp16]"}, {2, 5, "[EventHandled]"}, {7, 1, "Event Variable"}};
    for (const auto& c : cases) {
        gcValEventVar* value = EventVar(c.m_nKind, c.m_nIndex);
        EXPECT_EQ(Text(*value), c.m_sText);
        delete value;
    }
}

// A stored index beyond its kind's range reads as the range's last.
TEST_F(ValSlotsTest, StoredEventIndicesAreClamped) {
    const struct {
        uint32_t m_nKind, m_nStored, m_nRead;
    } cases[] = {{0, 9, 3}, {1, 99, 15}, {1, 7, 7}, {2, 40, 40}};
    for (const auto& c : cases) {
        cRecordBytes bytes;
        bytes.Block(1);
        // The order must match the reader: the fields of the base come first, then the kind and
        // the index.
        ValueBase(bytes, true);
        bytes.U32(c.m_nKind).U32(c.m_nStored).End();
        // The node starts with index 0, which no row expects, so a read that left the index alone
        // would fail.
        gcValEventVar* value = EventVar(1, 0);
        EXPECT_TRUE(ReadRecord(Laid(bytes), *value));
        EXPECT_EQ(value->m_nIndex, c.m_nRead) << "kind " << c.m_nKind;
        delete value;
    }
}

TEST_F(ValSlotsTest, EventVariablesReadAndSetTheRunningScript) {
    // The four parameters hold 1 to 4, so that a value read from the wrong slot shows at once;
    // index 2 must give 3.
    gcScriptFrame frame(1.0f, 2.0f, 3.0f, 4.0f);
    gcEventParams params;
    params.bHandled = false;
    gcScriptContext context(&params, &frame, nullptr);
    gcValEventVar* param = EventVar(0, 2);
    EXPECT_EQ(param->Execute(), 3.0f);
    param->SetValue(4.5f);
    EXPECT_EQ(frame.fParams[2], 4.5f);
    gcValEventVar* temp = EventVar(1, 15);
    temp->SetValue(-2.0f);
    EXPECT_EQ(frame.fTemps[15], -2.0f);
    EXPECT_EQ(temp->Execute(), -2.0f);
    gcValEventVar* handled = EventVar(2, 0);
    EXPECT_EQ(handled->Execute(), 0.0f);
    // The flag holds only true or false: 0.5 sets it and reads back as 1, and 0 clears it.
    handled->SetValue(0.5f);
    EXPECT_TRUE(params.bHandled);
    EXPECT_EQ(handled->Execute(), 1.0f);
    handled->SetValue(0.0f);
    EXPECT_FALSE(params.bHandled);
    // An index that code set beyond the range does not reach past the frame's slots.
    gcValEventVar* wide = EventVar(1, 1000);
    wide->SetValue(8.0f);
    // Index 1000 ends at the last of the sixteen temporaries for both the write and the read, so
    // the value comes back although the index is out of range.
    EXPECT_EQ(frame.fTemps[15], 8.0f);
    EXPECT_EQ(wide->Execute(), 8.0f);
    gcValEventVar* other = EventVar(3, 0);
    // Kind 3 names no slot, so the write is dropped and the read gives 0.
    other->SetValue(5.0f);
    EXPECT_EQ(other->Execute(), 0.0f);
    for (gcValue* value :
         {(gcValue*)param, (gcValue*)temp, (gcValue*)handled, (gcValue*)wide, (gcValue*)other})
        delete value;
}

TEST_F(ValSlotsTest, EventVariablesWithoutAScriptReadZero) {
    // The first half needs that no script is current, which a context left open elsewhere would
    // spoil.
    ASSERT_EQ(gcScriptContext::GetCurrent(), nullptr);
    cLogCapture log;
    for (uint32_t kind : {0u, 1u, 2u, 3u}) {
        gcValEventVar* value = EventVar(kind, 1);
        value->SetValue(6.0f);
        EXPECT_EQ(value->Execute(), 0.0f) << "kind " << kind;
        delete value;
    }
    // A context without a frame or params reads zero as well.
    gcScriptContext context(nullptr, nullptr, nullptr);
    // Here a script is current but has nothing behind it, so each kind has to check its own
    // pointer, the frame for 0 and 1 and the parameters for 2.
    for (uint32_t kind : {0u, 1u, 2u}) {
        gcValEventVar* value = EventVar(kind, 1);
        value->SetValue(6.0f);
        EXPECT_EQ(value->Execute(), 0.0f) << "kind " << kind;
        delete value;
    }
    // Unlike null handles of variables, a missing script is neither reported nor asserted.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ValSlotsTest, NamedObjectsReadAndAssign) {
    auto* constant = Make<gcValConstant>();
    constant->m_hConstant = Constant("Pi", 3.5f);
    EXPECT_EQ(constant->Execute(), 3.5f);
    auto* variable = Make<gcValVariable>();
    gcVariable* score = Variable("", 1.0f);
    variable->m_hVariable = score;
    variable->SetValue(7.0f);
    // The variable is asked directly, which shows that the write went through the handle and was
    // not just kept in the node.
    EXPECT_EQ(score->GetValue(), 7.0f);
    EXPECT_EQ(variable->Execute(), 7.0f);
    EXPECT_EQ(Text(*variable), "( Unnamed )");
    auto* external = Make<gcValExternalVariable>();
    gcExternalVariable* lives = ExternalVariable("Lives", 2.0f);
    external->m_hVariable = lives;
    external->SetValue(-1.0f);
    EXPECT_EQ(lives->GetValue(), -1.0f);
    EXPECT_EQ(external->Execute(), -1.0f);
    delete constant;
    delete variable;
    delete external;
}

// A client's variables are the server's: an assignment there is dropped without a word, even one
// through a null handle that would otherwise be reported.
TEST_F(ValSlotsTest, AssigningAVariableOnAClientChangesNothing) {
    // The destructor takes the client role away at the end of the inner block, also when the
    // ASSERT there returns early. The last assignment relies on being off the network again.
    struct Role {
        Role() {
            gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
        }
        ~Role() { gcNetGame::SetRole(0, 0, nwConnectionHandle()); }
    };
    auto* variable = Make<gcValVariable>();
    gcVariable* score = Variable("Score", 1.0f);
    variable->m_hVariable = score;
    // Its handle stays null. Off the network a write through it is reported, so the empty log
    // shows that the client check comes before the handle check.
    auto* unset = Make<gcValVariable>();
    cLogCapture log;
    {
        Role client;
        ASSERT_TRUE(gcNetGame::IsClient());
        variable->SetValue(7.0f);
        unset->SetValue(7.0f);
        // Only writing is blocked on a client; reading still gives the variable's own value.
        EXPECT_EQ(variable->Execute(), 1.0f);
    }
    EXPECT_EQ(score->GetValue(), 1.0f);
    EXPECT_TRUE(log.Lines().empty());
    // The same assignment off the network takes.
    variable->SetValue(7.0f);
    EXPECT_EQ(score->GetValue(), 7.0f);
    delete variable;
    delete unset;
}

TEST_F(ValSlotsTest, NullHandlesReadZeroWithTheirWarnings) {
    auto* constant = Make<gcValConstant>();
    auto* variable = Make<gcValVariable>();
    auto* external = Make<gcValExternalVariable>();
    cLogCapture log;
    EXPECT_EQ(constant->Execute(), 0.0f);
    // A constant is only read, so one report is due; the two kinds of variable are read and
    // written, which makes two each.
    EXPECT_EQ(log.Count("ValConstant: Selects invalid Constant!"), 1);
    EXPECT_EQ(variable->Execute(), 0.0f);
    variable->SetValue(2.0f);
    EXPECT_EQ(log.Count("ValVariable: Selects invalid Variable!"), 2);
    EXPECT_EQ(external->Execute(), 0.0f);
    external->SetValue(2.0f);
    EXPECT_EQ(log.Count("ValExternalVariable: Selects invalid External Variable!"), 2);
    for (const gcValue* value : {(gcValue*)constant, (gcValue*)variable, (gcValue*)external})
        EXPECT_EQ(Text(*value), "<none>");
    delete constant;
    delete variable;
    delete external;
}

TEST_F(ValSlotsTest, EnumerationEntries) {
    auto* value = Make<gcValEnumerationEntry>();
    // With no entry selected the result is -1, so it cannot be taken for an entry whose value is
    // 0.
    EXPECT_EQ(value->Execute(), -1.0f);
    value->m_Entry.m_Selection.m_Fixed = Message(7);
    EXPECT_EQ(value->Execute(), 7.0f);
    // The offset belongs to the selector inside the node, so its owner is m_Entry and not the
    // node. It moves the selection from 7 to 8.
    value->m_Entry.m_pOffset.Set(Number(1.0f, &value->m_Entry));
    EXPECT_EQ(value->Execute(), 8.0f);
    delete value;
}

// Reads and sets of the state timer from inside a state handler, through a probe's run hook.
struct TimerProbe {
    // The hook is a plain function without arguments, so the timer and the numbers pass through
    // statics. The read starts at -1, which no case expects, so a handler that never ran would
    // show.
    static inline gcValStateTimer* s_pTimer = nullptr;
    static inline float s_fSet = 0.0f;
    static inline float s_fRead = -1.0f;
    static void Run() {
        // Reads before it writes, so s_fRead holds the time the test had set and not the one
        // written on the next line.
        s_fRead = s_pTimer->Execute();
        s_pTimer->SetValue(s_fSet);
    }
};

TEST_F(ValSlotsTest, StateTimerInsideAHandler) {
    gcStateMachine* machine = Machine("M");
    gcState* state = AddState(machine, "A");
    machine->m_InitialState = state->GetRef();
    // The probe has to run as part of a state's handler, since the timer can only be reached from
    // within a state machine.
    OnState(state, Entry(5), "t");
    Start(machine);
    auto* timer = Make<gcValStateTimer>();
    TimerProbe::s_pTimer = timer;
    tDoProbe::s_pOnRun = &TimerProbe::Run;
    const struct {
        float m_fSet;
        int32_t m_nTicks;
    } cases[] = {{1.5f, 900}, {0.0f, 1}, {1.0e12f, INT32_MAX}, {-0.001f, 1}};
    cLogCapture log;
    for (const auto& c : cases) {
        // Set anew for each case, because the handler overwrites the timer on every event.
        m_info.SetStateTimer(cTime(1200));
        TimerProbe::s_fSet = c.m_fSet;
        Send(Entry(5));
        EXPECT_EQ(TimerProbe::s_fRead, 2.0f);
        EXPECT_EQ(m_info.GetStateTimer().GetTicks(), c.m_nTicks) << "set " << c.m_fSet;
    }
    // The hook is static and Run uses the timer deleted below, so a later probe would reach a dead
    // object if the hook stayed.
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_TRUE(log.Lines().empty());
    delete timer;
}

TEST_F(ValSlotsTest, StateTimerOutsideAStateMachine) {
    auto* timer = Make<gcValStateTimer>();
    m_info.SetStateTimer(cTime(1200));
    cLogCapture log;
    EXPECT_EQ(timer->Execute(), 0.0f);
    timer->SetValue(3.0f);
    // The read and the write report once each; the ticks checked next show that the write changed
    // nothing.
    EXPECT_EQ(log.Count("StateTimer can only be accessed from within a statemachine"), 2);
    EXPECT_EQ(m_info.GetStateTimer().GetTicks(), 1200);
    delete timer;
}

// The whole number lo + trunc(r (hi - lo + 1)), never above hi, for the draw r.
int64_t ExpectedWhole(int64_t lo, int64_t hi, float r) {
    // For 3 to 5 and a draw of 0.5 this is 3 + trunc(1.5) = 4. The count is taken in 64 bits,
    // since the full 32-bit range has 2^32 numbers. With reversed bounds the limit at hi decides
    // the result.
    return std::min(hi, lo + int64_t(std::trunc(double(r) * double(hi - lo + 1))));
}

// Evaluates the value and gives the draw it took, checking that it took exactly one.
float Draw(gcValue& value, float& result) {
    uint32_t seed = 0, counter = 0;
    // The generator's state is kept before the evaluation so that the same draw can be repeated
    // afterwards. The counter goes up by one for each draw.
    cGameRandGetState(seed, counter);
    result = value.Execute();
    uint32_t seedAfter = 0, counterAfter = 0;
    cGameRandGetState(seedAfter, counterAfter);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(counterAfter, counter + 1);
    cGameRandSetState(seed, counter);
    const float r = cGameRandFloat();
    // Goes back to the state after the evaluation, so the repeated draw leaves no trace and the
    // next call sees a new number.
    cGameRandSetState(seedAfter, counterAfter);
    return r;
}

TEST_F(ValSlotsTest, RandomWholeNumbersOfARange) {
    // A fixed seed gives the same numbers on each run, so the check of the shares below cannot
    // pass one time and fail another.
    cGameRandSetState(0x5EED, 0);
    gcValRandomNumber* value = Random(gcValRandomNumber::MODE_RANGE, true, 3.0f, 5.0f);
    int counts[3] = {};
    constexpr int RUNS = 10000;
    for (int i = 0; i < RUNS; ++i) {
        float result = 0.0f;
        const float r = Draw(*value, result);
        ASSERT_EQ(result, float(ExpectedWhole(3, 5, r)));
        ASSERT_TRUE(result >= 3.0f && result <= 5.0f) << result;
        // The ASSERT on the range comes first, as a result outside 3 to 5 would index past the
        // three counters.
        ++counts[int(result) - 3];
    }
    // Each of the three numbers should take a third. For 10000 draws the standard deviation of a
    // share is about 0.005, so 0.03 leaves ample room for chance and still catches a bound that
    // comes up half as often.
    for (int count : counts) EXPECT_NEAR(double(count) / RUNS, 1.0 / 3.0, 0.03);
    delete value;
}

TEST_F(ValSlotsTest, RandomNumbersByMode) {
    cGameRandSetState(0xFACE, 3);
    using R = gcValRandomNumber;
    // A centre of 10 and a tolerance of 2 give the whole numbers 8 to 12, both ends included; a
    // draw of 0.5 gives 8 + trunc(2.5) = 10.
    gcValRandomNumber* tolerance = Random(R::MODE_TOLERANCE, true, 10.0f, 2.0f);
    for (int i = 0; i < 200; ++i) {
        float result = 0.0f;
        const float r = Draw(*tolerance, result);
        ASSERT_EQ(result, float(ExpectedWhole(8, 12, r)));
    }
    gcValRandomNumber* equal = Random(R::MODE_RANGE, false, 4.0f, 4.0f);
    float result = 0.0f;
    // Equal bounds leave no choice, yet Draw still expects one number to be taken from the
    // generator.
    Draw(*equal, result);
    EXPECT_EQ(result, 4.0f);
    gcValRandomNumber* spread = Random(R::MODE_TOLERANCE, false, 1.0f, 0.5f);
    const float r = Draw(*spread, result);
    // The draw runs downwards here: 0 gives the upper end 1.5, and 0.25 gives 1 + 0.5 * 0.5 =
    // 1.25. In range mode below it runs upwards, where 0.25 gives 2 + 1 = 3.
    EXPECT_EQ(result, 1.0f + 0.5f * (1.0f - 2.0f * r));
    gcValRandomNumber* range = Random(R::MODE_RANGE, false, 2.0f, 6.0f);
    const float s = Draw(*range, result);
    EXPECT_EQ(result, 2.0f + s * 4.0f);
    for (gcValue* v : {(gcValue*)tolerance, (gcValue*)equal, (gcValue*)spread, (gcValue*)range}) delete v;
}

// Reversed ranges and negative tolerances report and go on; another mode gives 0 without a draw;
// bounds beyond the 32-bit range saturate and the counts do not overflow.
TEST_F(ValSlotsTest, RandomNumberFaults) {
    cGameRandSetState(0xBEEF, 0);
    using R = gcValRandomNumber;
    cLogCapture log;
    gcValRandomNumber* reversed = Random(R::MODE_RANGE, true, 5.0f, 3.0f);
    float result = 0.0f;
    float r = Draw(*reversed, result);
    EXPECT_EQ(log.Count("RandIntRange requires low to be less than high"), 1);
    // The count is 3 - 5 + 1 = -1, so a draw below 1 gives 5, and the limit then brings it down to
    // 3.
    EXPECT_EQ(result, float(ExpectedWhole(5, 3, r)));
    gcValRandomNumber* negative = Random(R::MODE_TOLERANCE, true, 10.0f, -2.0f);
    r = Draw(*negative, result);
    EXPECT_EQ(log.Count("Tolerance must be greater than 0"), 1);
    // A tolerance of -2 swaps the ends to 10 + 2 = 12 and 10 - 2 = 8, and the limit makes the
    // result 8.
    EXPECT_EQ(result, float(ExpectedWhole(12, 8, r)));

    gcValRandomNumber* invalid = Random(3, false, 1.0f, 2.0f);
    uint32_t seed = 0, counter = 0, seedAfter = 0, counterAfter = 0;
    cGameRandGetState(seed, counter);
    EXPECT_EQ(invalid->Execute(), 0.0f);
    cGameRandGetState(seedAfter, counterAfter);
    // The unchanged counter shows that no draw was taken, which keeps later random numbers where
    // they would have been. Draw cannot be used here, as it expects exactly one.
    EXPECT_EQ(counterAfter, counter);
    EXPECT_EQ(log.Count("Invalid random number mode."), 1);

    gcValRandomNumber* wide = Random(R::MODE_RANGE, true, -3.0e9f, 3.0e9f);
    r = Draw(*wide, result);
    // Each bound is beyond 32 bits and stops at INT32_MIN or INT32_MAX before the count is formed.
    EXPECT_EQ(result, float(ExpectedWhole(INT32_MIN, INT32_MAX, r)));
    gcValRandomNumber* wideTolerance = Random(R::MODE_TOLERANCE, true, 2.0e9f, 2.0e9f);
    r = Draw(*wideTolerance, result);
    // Both operands fit in 32 bits, but their sum of 4000000000 does not, so the ends have to be
    // added in a wider type.
    EXPECT_EQ(result, float(ExpectedWhole(0, 4000000000LL, r)));
    gcValRandomNumber* nan = Random(R::MODE_RANGE, true, std::nanf(""), std::nanf(""));
    Draw(*nan, result);
    // NaN has no whole number; as bounds, both count as 0, and the range from 0 to 0 can only give
    // 0.
    EXPECT_EQ(result, 0.0f);
    for (gcValue* v : {(gcValue*)reversed, (gcValue*)negative, (gcValue*)invalid, (gcValue*)wide,
                       (gcValue*)wideTolerance, (gcValue*)nan})
        delete v;
}

}  // namespace
