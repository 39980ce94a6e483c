/*
 * Runs three script actions that write into a script frame and checks the slot written, the answer
 * and the report. Each test fills the shared m_params and m_frame by hand, runs one action through
 * Run, then reads m_frame back. A stored value answers 1.0; a bad index answers 0.0, reports
 * itself and leaves the frame as it was. The failing cases rely on what an earlier step left in
 * the slot, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcactiontemps.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdoseteventenumparam.h"
#include "gcgamecore/gcaction/gcdoseteventobject.h"
#include "gcgamecore/gcaction/gcdoseteventobjectarray.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

namespace {

class EventParamTest : public StateInfoTest {
protected:
    // The kind decides where the reference looks: here 2, 3 and 4 find pParticipants[1], [2] and
    // [3], and 0 finds nothing.
    gcDesiredEntity* Ref(cBase* owner, int8_t kind) {
        auto* reference = New<gcDesiredEntity>(owner);
        reference->m_Helper.m_nKind = kind;
        return reference;
    }
    // The context lasts for this one call, so code that runs after Run returns is outside a script
    // again.
    float Run(gcExpression& action) {
        gcScriptContext context(&m_params, &m_frame, nullptr);
        return action.Execute();
    }

    gcEntity m_a, m_b, m_c;
};

// Index 2.9 picks the third reference and -0.5 the first; 3.0 and NaN are out of range and change
// nothing.
TEST_F(EventParamTest, AnIndexPicksFromTheArray) {
    m_params.pParticipants[1] = &m_a;
    m_params.pParticipants[2] = &m_b;
    m_params.pParticipants[3] = &m_c;
    auto* action = New<gcDoSetEventObjectArray>(nullptr);
    // This is the temporary slot written to, not the position in m_objects; that comes from
    // m_pIndex.
    action->m_nIndex = 4;
    action->m_objects.Add(Ref(action, 2));
    action->m_objects.Add(Ref(action, 3));
    action->m_objects.Add(Ref(action, 4));
    // The raw pointer is kept so that each case can change the index of the same action.
    auto* index = Const(0.0f);
    index->SetOwner(action);
    action->m_pIndex.Set(index);
    const struct {
        float index;
        const cBase* stored;
        const char* report;
    } cases[] = {{2.9f, &m_c, nullptr},
                 {-0.5f, &m_a, nullptr},
                 {3.0f, &m_a, "SetEventObjectArray: Index [3] is out of range"},
                 {-1.0f, &m_a, "SetEventObjectArray: Index [-1] is out of range"},
                 {std::numeric_limits<float>::quiet_NaN(), &m_a, "SetEventObjectArray: Index [-2147483648]"},
                 {1e20f, &m_a, "SetEventObjectArray: Index [-2147483648]"}};
    // The cases share one frame. The second leaves &m_a in slot 4, and the four failing ones after
    // it must still find it there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        index->m_fValue = c.index;
        cLogCapture log;
        EXPECT_EQ(Run(*action), c.report ? 0.0f : 1.0f);
        EXPECT_EQ(m_frame.pTempObjects[4], c.stored);
        if (c.report) {
            EXPECT_TRUE(log.Contains(c.report));
        }
    }
    delete action;
}

// A reference that resolves to nothing clears the slot; a slot outside 0 to 5 warns and writes
// nothing.
TEST_F(EventParamTest, SetEventObjectSlots) {
    auto* action = New<gcDoSetEventObject>(nullptr);
    action->m_nIndex = 1;
    action->m_pObject.Set(Ref(action, 0));
    // A non-null start value shows that the null found afterwards was really written.
    m_frame.pTempObjects[1] = &m_a;
    EXPECT_EQ(Run(*action), 1.0f);
    EXPECT_EQ(m_frame.pTempObjects[1], nullptr);
    // With no reference at all, the result is the same as with one that finds nothing.
    action->m_pObject.Clear();
    m_frame.pTempObjects[1] = &m_a;
    EXPECT_EQ(Run(*action), 1.0f);
    EXPECT_EQ(m_frame.pTempObjects[1], nullptr);
    for (int slot : {-1, 6}) {
        SCOPED_TRACE(slot);
        action->m_nIndex = slot;
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Contains("gcDoSetEventObject: Temporary object slot [" + std::to_string(slot) +
                                 "] is out of range"));
    }
    gcDoBreak caller;
    EXPECT_FALSE(gcActionTemps::Store(caller, 0, &m_a));  // outside a script
    delete action;
}

// The entry goes into the value of the index; outside 0 and 1 it warns and writes nothing; outside
// a script the action answers 1.0.
TEST_F(EventParamTest, SetEventEnumParam) {
    auto* action = New<gcDoSetEventEnumParam>(nullptr);
    action->m_entry.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
    m_frame.EnumEntries[1] = Entry(7);
    EXPECT_EQ(Run(*action), 1.0f);
    EXPECT_EQ(m_frame.EnumEntries[0], Entry(7));
    // Entry 1 still holds Entry(7), so a wrong write into entry 0 would show below.
    m_frame.EnumEntries[0] = gcEnumerationEntryRef();
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        action->m_nIndex = index;
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_TRUE(log.Contains("gcDoSetEventEnumParam: Enumeration entry index [" + std::to_string(index) +
                                 "] is out of range"));
    }
    EXPECT_EQ(m_frame.EnumEntries[0], gcEnumerationEntryRef());
    action->m_nIndex = 0;
    EXPECT_EQ(action->Execute(), 1.0f);
    delete action;
}

}  // namespace
