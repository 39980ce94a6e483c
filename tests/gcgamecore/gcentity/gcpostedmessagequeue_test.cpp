// The posted-message queue: records kept until the next dispatch, their content as delivered, the
// double buffer, a full queue and records whose objects went away.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "gcgamecore/gcentity/gcpostedmessagequeue.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mmatrix4.h"

namespace {

// One delivered record, as the target was handed it.
struct Delivered {
    cObject* target;
    bool tryHandlers;
    int32_t route;
    gcEnumerationEntryRef message;
    cBase* participants[gcEventParams::MAX_PARTICIPANTS];
    bool hasTransform;
    // Copied by value, as the text is, so the checks that run after Dispatch do not depend on what
    // the params pointed at. It means something only when hasTransform is set.
    mMatrix4 transform;
    std::u16string text;
    bool hasText;
    gcScriptFrame frame;
};

// Record is a free function with no fixture to write to, so the records sit in one static list.
// SetUp empties it, or a test would count the records of the one before.
std::vector<Delivered>& DeliveredRecords() {
    static std::vector<Delivered> s_records;
    return s_records;
}

void Record(cObject* target, bool tryHandlers, int32_t route, const gcEnumerationEntryRef& message,
            gcEventParams& params, gcScriptFrame& frame) {
    Delivered d{target,     tryHandlers, route,
                message,    {},          params.pTransform != nullptr,
                mMatrix4(), u"",         params.pString != nullptr,
                frame};
    for (int i = 0; i < gcEventParams::MAX_PARTICIPANTS; ++i) d.participants[i] = params.pParticipants[i];
    if (params.pTransform) d.transform = *params.pTransform;
    if (params.pString) d.text = params.pString;
    DeliveredRecords().push_back(d);
}

class PostedMessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is reached through static calls and outlives the fixture, so records left by
        // an earlier test are thrown out first.
        gcPostedMessageQueue::Reset();
        DeliveredRecords().clear();
        m_pNames = MakeObject<gcEnumeration>("Messages");
        // Names follow the index, so Message(1) is M1; the log checks for [M1] and [M2] rely on
        // this.
        for (int i = 0; i < 3; ++i) {
            auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_pool, m_pNames));
            entry->SetName(("M" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            m_pNames->AddEntry(entry, ref);
        }
        m_pTargetA = MakeObject<gcEnumeration>("Target A");
        m_pTargetB = MakeObject<gcEnumeration>("Target B");
    }
    void TearDown() override {
        // The reset comes before the deletes, so no pending record is left naming an object that
        // is about to go, such as the one still queued at the end of the repost test.
        gcPostedMessageQueue::Reset();
        for (cBase* object : m_made) delete object;
    }

    // A networked object with a handle, as the entities and data that messages name are.
    template <class T>
    T* MakeObject(const char* name) {
        auto* object = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        object->SetName(name);
        // The counter is raised before use, so ids run from 1 and no two objects of a test share
        // one; participants are matched by network id, so a repeated id would confuse them.
        object->SetGUID(cGUID(0x9057, ++m_nGuid));
        object->AddFlags(cObject::OF_NETWORKED);
        EXPECT_TRUE(cManager::Add(object));
        m_made.push_back(object);
        return object;
    }
    void Forget(cObject* object) {
        // Taken out of m_made first, or TearDown would delete it again. The object must have come
        // from MakeObject: erasing at the end iterator of a failed find is undefined.
        m_made.erase(std::find(m_made.begin(), m_made.end(), object));
        delete object;
    }
    gcEnumerationEntryRef Message(int i) const { return m_pNames->GetEntry(i); }

    // Declared first, so it is destroyed last among these members; the objects made in it are
    // deleted in TearDown, while it still exists.
    cStaticMemPool m_pool{"PostedMessages", 0x40000, 0};
    std::vector<cBase*> m_made;
    uint32_t m_nGuid = 0;
    gcEnumeration* m_pNames = nullptr;
    gcEnumeration* m_pTargetA = nullptr;
    gcEnumeration* m_pTargetB = nullptr;
};

TEST_F(PostedMessageQueueTest, RecordsArriveInOrderAtTheNextDispatch) {
    EXPECT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, true, 2, Message(0), nullptr, nullptr));
    EXPECT_TRUE(gcPostedMessageQueue::Post(*m_pTargetB, false, -7, Message(2), nullptr, nullptr));
    EXPECT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, false, 1, Message(1), nullptr, nullptr));
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 3);
    EXPECT_TRUE(DeliveredRecords().empty());

    gcPostedMessageQueue::Dispatch(&Record);
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 0);
    EXPECT_EQ(gcPostedMessageQueue::GetNumBytes(), 0);
    const std::vector<Delivered>& got = DeliveredRecords();
    ASSERT_EQ(got.size(), 3u);
    const struct {
        cObject* target;
        bool tryHandlers;
        int32_t route;
        int message;
    } want[] = {{m_pTargetA, true, 2, 0}, {m_pTargetB, false, -7, 2}, {m_pTargetA, false, 1, 1}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].target, want[i].target);
        EXPECT_EQ(got[i].tryHandlers, want[i].tryHandlers);
        EXPECT_EQ(got[i].route, want[i].route);
        EXPECT_TRUE(got[i].message == Message(want[i].message));
        EXPECT_FALSE(got[i].hasTransform);
        EXPECT_FALSE(got[i].hasText);
    }
    gcPostedMessageQueue::Dispatch(&Record);
    EXPECT_EQ(got.size(), 3u);
}

// Participants by network id, a transform's position to 1/2048 and angles to a quarter degree,
// the text whole, the frame's parameters and entries; the frame's other slots start empty.
TEST_F(PostedMessageQueueTest, ParamsAndFrameArriveAsTheirStreamFormsCarryThem) {
    mMatrix4 place;
    // Heading and roll lie between quarter degrees: 30.1 / 0.25 is 120.4, which rounds to 120 and
    // gives 30.0; 5.3 / 0.25 is 21.2, which gives 21 and 5.25. The pitch of -10 is a whole number
    // of steps.
    place.SetHeadingPitchRoll(30.1f, -10.0f, 5.3f);
    place.m_pos.Set(1.3f, -2.0001f, 100.25f);
    char16_t text[] = u"Hello, entity";
    gcEventParams params(m_pTargetB, m_pNames, &place);
    // Slot 2 stays empty between filled ones, so a participant that shifted down would be caught.
    params.pParticipants[3] = m_pTargetA;
    params.pString = text;
    gcScriptFrame frame(1.5f, -2.0f, 3.25f, 4.0f);
    // Temps, return value, flags and iterator get values other than their empty ones; the zeros
    // and the null expected after delivery then show that they were left behind.
    frame.fTemps[0] = 9.0f;
    frame.fReturn = 8.0f;
    frame.nFlags = gcScriptFrame::RETURN;
    frame.pIterator = m_pTargetB;
    frame.EnumEntries[1] = Message(2);
    ASSERT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, true, 3, Message(1), &params, &frame));

    gcPostedMessageQueue::Dispatch(&Record);
    ASSERT_EQ(DeliveredRecords().size(), 1u);
    const Delivered& d = DeliveredRecords()[0];
    EXPECT_EQ(d.participants[0], m_pTargetB);
    EXPECT_EQ(d.participants[1], m_pNames);
    EXPECT_EQ(d.participants[2], nullptr);
    EXPECT_EQ(d.participants[3], m_pTargetA);
    ASSERT_TRUE(d.hasTransform);
    // Half a step is the most that rounding can be off: 1.3 * 2048 is 2662.4, stored as 2662,
    // which comes back as about 1.2998.
    EXPECT_NEAR(d.transform.m_pos.x, 1.3f, 0.5f / 2048);
    EXPECT_NEAR(d.transform.m_pos.y, -2.0001f, 0.5f / 2048);
    EXPECT_NEAR(d.transform.m_pos.z, 100.25f, 0.5f / 2048);
    mVector3 angles;
    d.transform.GetAngles(angles);
    EXPECT_NEAR(angles.x, 30.0f, 0.01f);
    EXPECT_NEAR(angles.y, -10.0f, 0.01f);
    EXPECT_NEAR(angles.z, 5.25f, 0.01f);
    EXPECT_EQ(d.text, u"Hello, entity");
    for (int i = 0; i < gcScriptFrame::MAX_PARAMS; ++i) EXPECT_EQ(d.frame.fParams[i], frame.fParams[i]) << i;
    EXPECT_EQ(d.frame.fTemps[0], 0.0f);
    EXPECT_EQ(d.frame.fReturn, 0.0f);
    EXPECT_EQ(d.frame.nFlags, 0u);
    EXPECT_EQ(d.frame.pIterator, nullptr);
    EXPECT_TRUE(d.frame.EnumEntries[0] == gcEnumerationEntryRef());
    EXPECT_TRUE(d.frame.EnumEntries[1] == Message(2));
}

TEST_F(PostedMessageQueueTest, AMessagePostedDuringDispatchArrivesAtTheNextOne) {
    static cObject* s_pRepostTo;
    // A lambda without captures can still name a static, which is how repost learns its target. It
    // is assigned on every run because the object belongs to this fixture.
    s_pRepostTo = m_pTargetB;
    ASSERT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, true, 0, Message(0), nullptr, nullptr));
    auto repost = [](cObject* target, bool tryHandlers, int32_t route, const gcEnumerationEntryRef& message,
                     gcEventParams& params, gcScriptFrame& frame) {
        Record(target, tryHandlers, route, message, params, frame);
        // Ends the chain: route 0 posts 1, route 1 posts 2, and a delivery of 2 would post
        // nothing.
        if (route < 2) {
            EXPECT_TRUE(
                gcPostedMessageQueue::Post(*s_pRepostTo, false, route + 1, message, nullptr, nullptr));
            // Delivering from inside a delivery takes nothing: those records are being read.
            gcPostedMessageQueue::Dispatch(&Record);
        }
    };
    gcPostedMessageQueue::Dispatch(repost);
    // Had the nested Dispatch delivered, the record with route 1 would be in the list as well,
    // making two.
    ASSERT_EQ(DeliveredRecords().size(), 1u);
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 1);
    gcPostedMessageQueue::Dispatch(repost);
    ASSERT_EQ(DeliveredRecords().size(), 2u);
    EXPECT_EQ(DeliveredRecords()[1].target, m_pTargetB);
    EXPECT_EQ(DeliveredRecords()[1].route, 1);
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 1);
}

// Records fill the buffer until one does not fit: it is dropped whole with the report, the count
// stays, and a smaller one that fits is still taken.
TEST_F(PostedMessageQueueTest, ARecordThatDoesNotFitIsDroppedWhole) {
    std::u16string longText(200, u'w');
    std::vector<char16_t> buffer(longText.begin(), longText.end());
    // Record reads pString up to its terminator, and the vector built from the string's characters
    // has none yet.
    buffer.push_back(0);
    gcEventParams params(m_pTargetB);
    params.pString = buffer.data();
    int posted = 0;
    cLogCapture log;
    // The running count doubles as the route, so the loop after the dispatch can tell that record
    // i is the one posted at that place.
    while (gcPostedMessageQueue::Post(*m_pTargetA, true, posted, Message(1), &params, nullptr)) {
        ++posted;
        ASSERT_LT(posted, 100);
    }
    EXPECT_TRUE(log.Contains("Entity Message queue full. Message [M1] sent to [Target A] dropped!"));
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), posted);
    const int bytes = gcPostedMessageQueue::GetNumBytes();
    // A refused record needs more room than is left, so little may be unused: 500 bytes or more
    // still free would mean that the refusal came too early.
    EXPECT_GT(bytes, gcPostedMessageQueue::BUFFER_SIZE - 500);
    ASSERT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, false, 99, Message(2), nullptr, nullptr));
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), posted + 1);

    gcPostedMessageQueue::Dispatch(&Record);
    ASSERT_EQ(DeliveredRecords().size(), static_cast<size_t>(posted + 1));
    for (int i = 0; i < posted; ++i) {
        EXPECT_EQ(DeliveredRecords()[i].route, i);
        EXPECT_EQ(DeliveredRecords()[i].text, longText) << i;
    }
    EXPECT_EQ(DeliveredRecords()[posted].route, 99);
    EXPECT_FALSE(DeliveredRecords()[posted].hasText);
}

// A target deleted, or a message whose enumeration went, before dispatch: the record is reported
// and the next one delivered.
TEST_F(PostedMessageQueueTest, RecordsWhoseObjectsWentAreReportedAtDispatch) {
    gcEnumeration* other = MakeObject<gcEnumeration>("Other Messages");
    auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_pool, other));
    entry->SetName("Gone");
    gcEnumerationEntryRef gone;
    other->AddEntry(entry, gone);

    // Two ways to fail: here the target goes and the message stays, so the report can still say
    // M2. In the next record the target stays and the message's enumeration goes, so the report
    // has no name to give.
    ASSERT_TRUE(gcPostedMessageQueue::Post(*m_pTargetB, true, 2, Message(2), nullptr, nullptr));
    ASSERT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, true, 2, gone, nullptr, nullptr));
    ASSERT_TRUE(gcPostedMessageQueue::Post(*m_pTargetA, true, 1, Message(0), nullptr, nullptr));
    Forget(m_pTargetB);
    Forget(other);

    cLogCapture log;
    gcPostedMessageQueue::Dispatch(&Record);
    EXPECT_TRUE(log.Contains("Objects for posted message [M2] no longer available. Message dropped!"));
    EXPECT_TRUE(log.Contains("Objects for posted message [<none>] no longer available. Message dropped!"));
    // Two failed records came ahead of this one, so its arrival shows that a dropped record is
    // stepped over and does not end the dispatch.
    ASSERT_EQ(DeliveredRecords().size(), 1u);
    EXPECT_EQ(DeliveredRecords()[0].target, m_pTargetA);
    EXPECT_EQ(DeliveredRecords()[0].route, 1);
}

}  // namespace
