// Volumes: the move classification of each shape, the query's masks, filter and bounded lists, the
// setters' guards, copies and the record.
#include "eengine/eworld/evolume.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/eworld/evolumequery.h"
#include "eengine/eworld/eworld.h"
#include "support/testasserts.h"

namespace {

mMatrix4 VolumeAt(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// What one query reported of one volume: 'n' entered, 'i' inside, 'x' exited, in that order.
std::string Report(const eVolumeQuery& q) {
    // Each letter is repeated once per listed volume, so a volume reported twice gives "nn" and
    // fails just like a missing one.
    std::string s;
    s += std::string(q.GetNumEntered(), 'n');
    s += std::string(q.GetNumInside(), 'i');
    s += std::string(q.GetNumExited(), 'x');
    return s;
}

// from and to are offsets from the volume's centre. size holds full edge lengths, so a box of 2
// reaches 1 to each side. expected is in Report's letters.
struct MoveCase {
    const char* name;
    int type;
    mVector3 size;
    mVector3 from, to;
    int flags;
    const char* expected;
};

TEST(eVolume, ClassifiesMovesByShape) {
    // The gate opens along x and z and is crossed along y: from +y to -y enters, the other way
    // exits. With size 2 it reaches 1 each way, so x = 3 and z = 1.5 miss. For a move that stays
    // inside, flag 0x1 adds an entered report to the inside one, while 0x2 turns it into an exited
    // one.
    const MoveCase cases[] = {
        {"sphere entered", eVolume::VOLUME_SPHERE, {1, 1, 1}, {5, 0, 0}, {0.5f, 0, 0}, 0, "n"},
        {"sphere left", eVolume::VOLUME_SPHERE, {1, 1, 1}, {0.5f, 0, 0}, {5, 0, 0}, 0, "x"},
        {"sphere stayed", eVolume::VOLUME_SPHERE, {1, 1, 1}, {0.5f, 0, 0}, {-0.5f, 0, 0}, 0, "i"},
        {"sphere passed", eVolume::VOLUME_SPHERE, {1, 1, 1}, {-5, 0.5f, 0}, {5, 0.5f, 0}, 0, "nx"},
        {"sphere missed", eVolume::VOLUME_SPHERE, {1, 1, 1}, {-5, 3, 0}, {5, 3, 0}, 0, ""},
        {"box passed", eVolume::VOLUME_BOX, {2, 2, 2}, {-5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}, 0, "nx"},
        {"box edge counts", eVolume::VOLUME_BOX, {2, 2, 2}, {5, 0, 0}, {1, 1, 1}, 0, "n"},
        {"box stayed, exit flag", eVolume::VOLUME_BOX, {2, 2, 2}, {0.1f, 0, 0}, {0.2f, 0, 0}, 0x2, "x"},
        {"box stayed, enter flag", eVolume::VOLUME_BOX, {2, 2, 2}, {0.1f, 0, 0}, {0.2f, 0, 0}, 0x1, "ni"},
        {"gate entered", eVolume::VOLUME_PLANE, {2, 2, 0}, {0, 1, 0}, {0, -1, 0}, 0, "n"},
        {"gate left", eVolume::VOLUME_PLANE, {2, 2, 0}, {0, -1, 0}, {0, 1, 0}, 0, "x"},
        {"gate missed beside", eVolume::VOLUME_PLANE, {2, 2, 0}, {3, 1, 0}, {3, -1, 0}, 0, ""},
        {"gate missed above", eVolume::VOLUME_PLANE, {2, 2, 0}, {0, 1, 1.5f}, {0, -1, 1.5f}, 0, ""},
        {"gate not crossed", eVolume::VOLUME_PLANE, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}, 0, ""},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        eVolume v;
        v.SetShape(c.type, 1.0f, c.size);
        v.SetTransform(VolumeAt(10, 20, 30));
        v.SetVolumeMask(0x4);
        eVolumeQuery q;
        mVector3 from = c.from, to = c.to;
        // Shifts the move along with the volume, so the cases hold away from the origin; three
        // different offsets would expose mixed-up axes.
        from += mVector3(10, 20, 30);
        to += mVector3(10, 20, 30);
        q.Set(from, to, c.flags, 0x6);
        v.ClassifyMove(&q);
        EXPECT_EQ(Report(q), c.expected);
    }
}

TEST(eVolume, QueryRejectsByStampMaskAndFilter) {
    eVolume v;
    v.SetShape(eVolume::VOLUME_SPHERE, 1.0f, mVector3(1, 1, 1));
    v.SetTransform(VolumeAt(0, 0, 0));
    v.SetVolumeMask(0x1);
    // The filter is a whole 64-bit value: a pointer-sized id is never cut.
    const uint64_t owner = 0x100000005ull;
    v.SetFilterId(owner);
    const mVector3 out(3, 0, 0), in(0, 0, 0);
    eVolumeQuery q;
    int stamp = eWorld::NextQueryStamp();

    q.Set(out, in, 0, 0x2);
    v.TestQuery(stamp, &q, owner);
    EXPECT_EQ(Report(q), "") << "mask shares no bit";
    q.Set(out, in, 0, 0x1);
    // 0x5 equals the low 32 bits of the owner id 0x100000005, so a comparison cut to 32 bits would
    // let this query through. The new stamp leaves the filter as the reason for the refusal.
    v.TestQuery(eWorld::NextQueryStamp(), &q, 0x5);
    EXPECT_EQ(Report(q), "") << "another object's query";
    stamp = eWorld::NextQueryStamp();
    v.TestQuery(stamp, &q, owner);
    EXPECT_EQ(Report(q), "n");
    // The query still holds its first 'n'; a second test with the same stamp must not make it
    // "nn".
    v.TestQuery(stamp, &q, owner);
    EXPECT_EQ(Report(q), "n") << "once per stamp";
    q.Set(mVector3(50, 0, 0), mVector3(60, 0, 0), 0, 0x1);
    v.TestQuery(eWorld::NextQueryStamp(), &q, owner);
    EXPECT_EQ(Report(q), "") << "bounding spheres apart";
    v.SetFilterId(0);
    q.Set(out, in, 0, 0x1);
    v.TestQuery(eWorld::NextQueryStamp(), &q, 0x77);
    EXPECT_EQ(Report(q), "n") << "no filter answers everyone";
}

TEST(eVolume, ListsStopAtThirtyTwo) {
    cLogCapture log;
    // The query lists volumes by address; holding them by pointer keeps those addresses valid
    // while the vector grows.
    std::vector<std::unique_ptr<eVolume>> volumes;
    eVolumeQuery q;
    // The move stays deep inside the radius-5 spheres, and QF_ENTERBOTH lists such a volume as
    // both entered and inside, so one loop overfills both lists.
    q.Set(mVector3(0, 0, 0), mVector3(0.1f, 0, 0), eVolumeQuery::QF_ENTERBOTH, 1);
    // Forty volumes against 32 places: numbers 0 to 31 are kept, the last eight are dropped with
    // an assert, and index 31 is the last valid one.
    for (int i = 0; i < 40; ++i) {
        volumes.push_back(std::make_unique<eVolume>());
        volumes.back()->SetShape(eVolume::VOLUME_SPHERE, 5.0f, mVector3(1, 1, 1));
        volumes.back()->ClassifyMove(&q);
    }
    EXPECT_EQ(q.GetNumEntered(), eVolumeQuery::MAX_VOLUMES);
    EXPECT_EQ(q.GetNumInside(), eVolumeQuery::MAX_VOLUMES);
    EXPECT_EQ(q.GetEntered(31), volumes[31].get());
    EXPECT_TRUE(log.Asserted("pVolQuery->m_nEntered + 1 <= eVolumeQuery::MAX_VOLUMES"));
    EXPECT_TRUE(log.Asserted("pVolQuery->m_nInside + 1 <= eVolumeQuery::MAX_VOLUMES"));
    q.Set(mVector3(0, 0, 0), mVector3(0.1f, 0, 0), eVolumeQuery::QF_EXITBOTH, 1);
    for (auto& v : volumes) v->ClassifyMove(&q);
    EXPECT_EQ(q.GetNumExited(), eVolumeQuery::MAX_VOLUMES);
    EXPECT_TRUE(log.Asserted("pVolQuery->m_nExited + 1 <= eVolumeQuery::MAX_VOLUMES"));
    // QF_EXITBOTH lists a staying volume as exited instead of inside, so the inside list is empty
    // and index 0 is already out of range: the getter asserts and returns null.
    EXPECT_EQ(q.GetInside(0), nullptr);
    EXPECT_TRUE(log.Asserted("nIndex < m_nInside"));
}

TEST(eVolume, GuardsAndUnknownShapes) {
    cLogCapture log;
    eVolume v;
    // The assert is looked for after both calls, so it may come from either; the test runs on past
    // it.
    v.SetShape(eVolume::VOLUME_INVALID, 1.0f, mVector3(1, 1, 1));
    v.SetTransform(VolumeAt(1, 2, 3));
    EXPECT_TRUE(log.Asserted("type != VOLUME_INVALID"));
    v.SetShape(eVolume::VOLUME_SPHERE, 0.0f, mVector3(1, 1, 1));
    v.SetTransform(VolumeAt(1, 2, 3));
    EXPECT_TRUE(log.Asserted("fRadius > 0.0f"));
    v.SetVolumeFlags(1, 1);
    EXPECT_TRUE(log.Asserted("!( nFlagsOn & nFlagsOff )"));
    log.Clear();
    // Type 3 gets no answer from the classification: the move ends exactly at the centre (1, 2,
    // 3), yet the volume goes into no list and only the assert tells of it.
    v.SetShape(3, 1.0f, mVector3(1, 1, 1));
    eVolumeQuery q;
    q.Set(mVector3(5, 2, 3), mVector3(1, 2, 3), 0, 1);
    v.ClassifyMove(&q);
    EXPECT_EQ(Report(q), "");
    EXPECT_TRUE(log.Asserted("curContainment != mVolume::PARTIAL && prevContainment != mVolume::PARTIAL"));
}

class VolumeRecordTest : public cRecordFileTest {};

TEST_F(VolumeRecordTest, RoundTripsWithThePositionFirst) {
    eVolume v;
    v.SetShape(eVolume::VOLUME_BOX, 2.5f, mVector3(1, 2, 3));
    mMatrix4 m = VolumeAt(7, 8, 9);
    // A quarter turn about z. It differs from its own transpose, so rows swapped or transposed on
    // the way through the file would fail the comparison.
    m.m_rows[0] = mVector3(0, 1, 0);
    m.m_rows[1] = mVector3(-1, 0, 0);
    v.SetTransform(m);
    v.SetVolumeMask(3);
    v.SetFilterId(9);
    WriteFile("v", [&](cFile& f) { v.Write(f); });
    eVolume back;
    ASSERT_TRUE(ReadFile("v", back));
    EXPECT_EQ(back.GetVolumeType(), eVolume::VOLUME_BOX);
    EXPECT_EQ(back.GetRadius(), 2.5f);
    EXPECT_EQ(back.GetSize(), mVector3(1, 2, 3));
    EXPECT_TRUE(back.GetTransform() == m);
    EXPECT_EQ(back.GetVolumeMask(), 0u) << "the mask is not stored";

    // Laid out by hand: the position row comes before the rotation rows.
    WriteFile("hand", [&](cFile& f) {
        cWriteBlock block(f, 1);
        back.cBase::Write(f);
        block.WriteInt(eVolume::VOLUME_SPHERE);
        block.WriteFloat(4.0f);
        // Three floats of size, three of position (5, 6, 7), then the nine of an identity
        // rotation. A reader that expected the rotation first would take the last three, (0, 0,
        // 1), as the position.
        for (float x :
             {1.0f, 1.0f, 1.0f, 5.0f, 6.0f, 7.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            block.WriteFloat(x);
        block.End();
    });
    ASSERT_TRUE(ReadFile("hand", back));
    EXPECT_EQ(back.GetTransform().m_pos, mVector3(5, 6, 7));

    cLogCapture log;
    WriteFile("v2", [&](cFile& f) {
        // One above the version the class reads; the log names the file's version first, then the
        // class's.
        cWriteBlock block(f, 2);
        block.WriteU32(0);
        block.End();
    });
    EXPECT_FALSE(ReadFile("v2", back));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eVolume]. FileVersion: [2/1]"));
}

TEST(eVolume, CopyTakesTheShapeButNoPlace) {
    eWorld world;
    eVolume v;
    v.SetShape(eVolume::VOLUME_SPHERE, 2.0f, mVector3(1, 1, 1));
    v.SetTransform(VolumeAt(1, 0, 0));
    v.SetFilterId(0x123456789ull);
    v.SetVolumeMask(5);
    v.SetWorld(&world);
    v.SetVolumeFlags(eVolume::VF_ACTIVE, 0);
    ASSERT_EQ(world.GetFirstVolume(), &v);
    {
        // The inner scope destroys the copy before the ring is checked again, which shows that
        // neither copying an active volume nor destroying the copy disturbs the original's link.
        eVolume copy;
        copy.CopyFrom(&v);
        EXPECT_EQ(copy.GetFilterId(), 0x123456789ull);
        EXPECT_EQ(copy.GetVolumeMask(), 5u);
        EXPECT_EQ(copy.GetRadius(), 2.0f);
        EXPECT_EQ(copy.GetWorld(), nullptr);
        EXPECT_FALSE(copy.IsInWorldRing());
    }
    EXPECT_EQ(world.GetFirstVolume(), &v);
    v.SetVolumeFlags(0, eVolume::VF_ACTIVE);
    EXPECT_EQ(world.GetFirstVolume(), nullptr);
}

}  // namespace

// A volume belongs to one world: the same world again changes nothing; another asserts, and the
// volume leaves the old world before it is placed in the new one.
TEST(eVolume, ASecondWorldLeavesTheFirst) {
    eWorld first, second;
    eVolume v;
    v.SetShape(eVolume::VOLUME_SPHERE, 1.0f, mVector3(1, 1, 1));
    v.SetTransform(VolumeAt(0, 0, 0));
    v.SetWorld(&first);
    v.SetVolumeFlags(eVolume::VF_ACTIVE, 0);
    v.SetWorld(&first);
    ASSERT_EQ(first.GetFirstVolume(), &v);
    // The assert does not stop the call: the move still takes place, and since VF_ACTIVE stays set
    // the volume joins the second world's ring without being activated again.
    EXPECT_ASSERTS(v.SetWorld(&second), "World set multiple times!!");
    EXPECT_EQ(v.GetWorld(), &second);
    EXPECT_EQ(first.GetFirstVolume(), nullptr);
    EXPECT_EQ(second.GetFirstVolume(), &v);
    v.SetVolumeFlags(0, eVolume::VF_ACTIVE);
    EXPECT_EQ(second.GetFirstVolume(), nullptr);
}
