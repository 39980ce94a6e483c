// The geom bases: flags and placement, the lazy transform and its pending-update ring, scale,
// templates and instancing, copies, records and the guards after each assertion.
#include "eengine/eworld/egeom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/epoint.h"
#include "eengine/eworld/eworld.h"
#include "geomtestkit.h"

namespace {

mMatrix4 GeomAt(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// The ring's members from its head, each checked against its neighbours' links.
std::vector<eGeom*> WalkRing() {
    std::vector<eGeom*> members;
    eGeom* head = eGeom::GetFirstUpdate();
    if (!head) return members;
    eGeom* g = head;
    // The walk ends when it comes back to the head, hence do-while; the limit of 64 stops it if
    // broken links never lead back there.
    do {
        EXPECT_EQ(g->GetNextUpdate()->GetPrevUpdate(), g);
        members.push_back(g);
        g = g->GetNextUpdate();
    } while (g != head && members.size() < 64);
    return members;
}

class GeomTest : public ::testing::Test {
protected:
    // The ring is static, so a geom left pending by another test would show up here. A failed
    // assertion in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_EQ(eGeom::GetFirstUpdate(), nullptr); }
    void TearDown() override {
        eGeom::UpdateAll();
        EXPECT_EQ(eGeom::GetFirstUpdate(), nullptr);
    }

    // Radius 1, in the world, at x on the x axis; its first update still pending.
    void Join(TestDynamicGeom& g, float x = 0.0f) {
        // Initialize gives the radius that placement needs, and the world is set before the
        // transform because a geom outside a world does not queue.
        g.Initialize(nullptr, true);
        g.SetWorld(&m_world);
        g.SetLocalToWorld(GeomAt(x, 0, 0));
    }

    eWorld m_world;
};

TEST_F(GeomTest, VisibilityPlacesOnlyWithARadius) {
    TestDynamicGeom g;
    // 0xE0 is the three scale flags; a w of -1 in the location sphere stands for not placed.
    EXPECT_EQ(g.GetGeomFlags(), 0xE0u);
    EXPECT_EQ(g.GetLocationSphere().w, -1.0f);
    g.SetWorld(&m_world);
    eGeom::UpdateAll();
    // Radius -1: visible but not placed.
    g.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    EXPECT_EQ(g.GetLocationSphere().w, -1.0f);
    EXPECT_FALSE(g.IsInUpdateList());
    g.SetGeomFlags(0, eGeom::GF_VISIBLE);

    g.Initialize(nullptr, true);
    g.SetScaleAndFlags(3.0f, eGeom::GF_SCALEXYZ);
    g.SetLocalToWorld(GeomAt(5, 6, 7));
    // Turning visible does the pending update itself, which also takes the geom off the ring.
    g.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    // Placed at once, by the scaled radius plus the slack.
    EXPECT_FALSE(g.IsInUpdateList());
    EXPECT_EQ(g.GetLocationSphere(), mVector3(5, 6, 7));
    // Radius 1 times scale 3, plus a slack of 2, gives 5.
    EXPECT_FLOAT_EQ(g.GetLocationSphere().w, 3.0f + 2.0f);
    // The same flags again change nothing.
    g.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    EXPECT_EQ(eGeom::GetFirstUpdate(), nullptr);
    // Invisible: unplaced; the pending mark survives for the next GetLocalToWorld.
    g.SetLocalToWorld(GeomAt(1, 1, 1));
    EXPECT_TRUE(g.IsInUpdateList());
    g.SetGeomFlags(0, eGeom::GF_VISIBLE);
    EXPECT_FALSE(g.IsInUpdateList());
    EXPECT_EQ(g.GetLocationSphere().w, -1.0f);
    EXPECT_TRUE(g.GetGeomFlags() & eGeom::GF_NEEDSLOCALTOWORLDUPDATE);
    // The geom has left the ring by now, so the getter computes the transform on demand and then
    // clears the mark.
    EXPECT_EQ(g.GetLocalToWorld().m_pos, mVector3(1, 1, 1));
    EXPECT_FALSE(g.GetGeomFlags() & eGeom::GF_NEEDSLOCALTOWORLDUPDATE);
    g.ClearWorld();
}

TEST_F(GeomTest, ARadiusChangeMarksTheGeomForAnUpdate) {
    TestDynamicGeom g;
    // Computes the transform, which clears the mark; this works without a world too.
    g.GetLocalToWorld();
    ASSERT_FALSE(g.GetGeomFlags() & eGeom::GF_NEEDSLOCALTOWORLDUPDATE);
    g.Initialize(nullptr, true);  // radius -1 to 1
    EXPECT_TRUE(g.GetGeomFlags() & eGeom::GF_NEEDSLOCALTOWORLDUPDATE);
    g.GetLocalToWorld();
    g.Initialize(nullptr, true);  // 1 again: no change, no mark
    EXPECT_FALSE(g.GetGeomFlags() & eGeom::GF_NEEDSLOCALTOWORLDUPDATE);
}

TEST_F(GeomTest, SetLocalToWorldIgnoresTheFourthLaneAndScaleIsClamped) {
    TestDynamicGeom g;
    Join(g);
    eGeom::UpdateAll();
    mMatrix4 same = GeomAt(0, 0, 0);
    // The fourth lane differs but the first three match, so the matrices count as equal and
    // nothing is queued.
    same.m_pos.w = 9.0f;
    same.m_rows[1].w = -3.0f;
    g.SetLocalToWorld(same);
    EXPECT_FALSE(g.IsInUpdateList());
    g.SetLocalToWorld(GeomAt(0, 0, 0.5f));
    EXPECT_TRUE(g.IsInUpdateList());

    g.SetGeomFlags(eGeom::GF_COLLIDABLE, 0);
    g.SetScaleAndFlags(0.0f, 0xE0);
    // A scale of 0 is raised to this smallest value, so the stored scale stays above zero.
    EXPECT_FLOAT_EQ(g.GetScale(), 0.00001f);
    // The scale call touches just the three bits of 0xE0: COLLIDABLE and the update mark are still
    // on.
    EXPECT_EQ(g.GetGeomFlags() & 0x1F, eGeom::GF_COLLIDABLE | eGeom::GF_NEEDSLOCALTOWORLDUPDATE);
    g.SetScaleAndFlags(2.0f, eGeom::GF_SCALEZ);
    // SCALEX and SCALEY were on after the last call and are now cleared: the scale flags are
    // replaced, not added to.
    EXPECT_EQ(g.GetGeomFlags() & 0xE0, eGeom::GF_SCALEZ);
    g.ClearWorld();
}

TEST_F(GeomTest, RingStaysConsistentWhenAPendingGeomGoes) {
    eGeom::UpdateAll();  // an empty ring returns at once
    TestDynamicGeom a, c;
    auto b = std::make_unique<TestDynamicGeom>();
    Join(a, 1);
    Join(*b, 2);
    Join(c, 3);
    // A geom outside a world never queues.
    TestDynamicGeom outside;
    outside.SetLocalToWorld(GeomAt(4, 0, 0));
    EXPECT_EQ(WalkRing(), (std::vector<eGeom*>{&a, b.get(), &c}));
    // Destroys b while it is queued between the other two. Its destructor unlinks it, and WalkRing
    // then checks that a and c point at each other in both directions.
    b.reset();
    EXPECT_EQ(WalkRing(), (std::vector<eGeom*>{&a, &c}));
    a.SetGeomFlags(0, 0);
    eGeom::UpdateAll();
    EXPECT_TRUE(WalkRing().empty());
    EXPECT_EQ(c.GetLocalToWorld().m_pos, mVector3(3, 0, 0));
    a.ClearWorld();
    c.ClearWorld();
}

TEST_F(GeomTest, UpdateAllTakesOutAGeomThatQueuesItselfAgain) {
    cLogCapture log;
    TestDynamicGeom faulty, fine;
    Join(fine, 2);
    Join(faulty, 1);
    // From now on the geom's update puts it back on the ring, which would keep UpdateAll looping
    // if it were not taken out. It is switched off again before the geom leaves its world.
    faulty.m_bRequeue = true;
    eGeom::UpdateAll();
    EXPECT_TRUE(log.Asserted("pGeom != s_pFirstUpdate"));
    EXPECT_EQ(eGeom::GetFirstUpdate(), nullptr);
    EXPECT_EQ(fine.GetLocalToWorld().m_pos, mVector3(2, 0, 0));
    faulty.m_bRequeue = false;
    faulty.ClearWorld();
    fine.ClearWorld();
}

TEST_F(GeomTest, GuardsAfterEachAssertion) {
    cLogCapture log;
    TestDynamicGeom g;
    g.SetGeomFlags(0x100, 0);
    EXPECT_TRUE(log.Asserted("( nFlagsOn & ~GF_MASK ) == 0"));
    // The same flag is asked to go on and off at once: the assertion fires and the flag ends up
    // off.
    g.SetGeomFlags(eGeom::GF_COLLIDABLE, eGeom::GF_COLLIDABLE);
    EXPECT_TRUE(log.Asserted("!( nFlagsOn & nFlagsOff )"));
    EXPECT_FALSE(g.GetGeomFlags() & eGeom::GF_COLLIDABLE);

    g.SetWorld(&m_world);
    // Null is refused, and so is a second world while one is set; the geom keeps its first world
    // until ClearWorld.
    g.SetWorld(nullptr);
    EXPECT_TRUE(log.Asserted("pWorld != NULL"));
    EXPECT_EQ(g.GetWorld(), &m_world);
    eWorld other;
    g.SetWorld(&other);
    EXPECT_TRUE(log.Asserted("m_pWorld == NULL"));
    EXPECT_EQ(g.GetWorld(), &m_world);

    // A ring change off the primary thread is refused.
    eGeom::UpdateAll();
    // The ring was emptied just before, so an empty ring afterwards shows that the worker's call
    // queued nothing. The join comes before the checks, so log and ring are read once the worker
    // is done.
    std::thread worker([&] { g.SetGeomFlags(eGeom::GF_NEEDSLOCALTOWORLDUPDATE, 0); });
    worker.join();
    EXPECT_TRUE(log.Asserted("cThread::InPrimary( )"));
    EXPECT_EQ(eGeom::GetFirstUpdate(), nullptr);
    g.ClearWorld();
    g.ClearWorld();
    EXPECT_TRUE(log.Asserted("m_pWorld != NULL"));
}

TEST_F(GeomTest, CopyStartsUnlinked) {
    TestDynamicGeom source, copy;
    Join(source, 4);
    source.SetScaleAndFlags(2.0f, eGeom::GF_SCALEX);
    source.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    ASSERT_GT(source.GetLocationSphere().w, 0.0f);
    copy = source;
    // What ties the source to its surroundings is not copied: world, ring links and placement.
    // Transform, scale and flags are, and the copy has a serial of its own.
    EXPECT_EQ(copy.GetWorld(), nullptr);
    EXPECT_FALSE(copy.IsInUpdateList());
    EXPECT_EQ(copy.GetLocationSphere().w, -1.0f);
    EXPECT_EQ(copy.GetLocalToWorld().m_pos, mVector3(4, 0, 0));
    EXPECT_FLOAT_EQ(copy.GetScale(), 2.0f);
    EXPECT_EQ(copy.GetGeomFlags() & ~eGeom::GF_NEEDSLOCALTOWORLDUPDATE, eGeom::GF_VISIBLE | eGeom::GF_SCALEX);
    EXPECT_NE(copy.GetSerial(), source.GetSerial());
    // The material flags travel with the copy; a fresh geom has none.
    EXPECT_EQ(TestDynamicGeom().GetMaterialFlags(), 0u);
    // Bit 0x100 is dropped: 0x142 is stored as 0x42.
    source.SetMaterialFlags(0x142);
    EXPECT_EQ(source.GetMaterialFlags(), 0x42u);
    copy = source;
    EXPECT_EQ(copy.GetMaterialFlags(), 0x42u);
    source.SetGeomFlags(0, eGeom::GF_VISIBLE);
    source.ClearWorld();
}

// Templates and instancing.
class GeomTemplateTest : public cRecordFileTest {
protected:
    void SetUp() override {
        m_first.Register();
        m_second.Register();
    }

    cLogCapture m_log;
    TestDynamicGeomTemplate m_first, m_second;
    cBase* m_pOwner = nullptr;
};

TEST_F(GeomTemplateTest, CreateInstanceKeepsReplacesAndClears) {
    eGeom* slot = nullptr;
    eGeomTemplate::CreateInstance(&m_pool, m_pOwner, &m_first, &slot);
    ASSERT_NE(slot, nullptr);
    TestDynamicGeom* instance = DynamicCast<TestDynamicGeom>(slot);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetTemplate(), &m_first);
    EXPECT_EQ(instance->m_nInitCount, 1);
    // With the same template the object in the slot is kept and initialised again, hence the count
    // of 2.
    eGeomTemplate::CreateInstance(&m_pool, m_pOwner, &m_first, &slot);
    EXPECT_EQ(slot, instance);
    EXPECT_EQ(instance->m_nInitCount, 2);

    // An object of another class cannot serve this template, so the slot gets a new one; instance
    // is not looked at after this.
    m_second.m_pInstanceType = TestOtherGeom::Type();
    eGeomTemplate::CreateInstance(&m_pool, m_pOwner, &m_second, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsType(TestOtherGeom::Type()));
    EXPECT_EQ(slot->GetTemplate(), &m_second);

    eGeomTemplate::CreateInstance(&m_pool, m_pOwner, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
    eGeomTemplate::CreateInstance(&m_pool, m_pOwner, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);

    // An instance class that is no geom leaves the slot empty.
    m_second.m_pInstanceType = ePoint::Type();
    eGeomTemplate::CreateInstance(&m_pool, m_pOwner, &m_second, &slot);
    EXPECT_TRUE(m_log.Asserted("pType->IsDerivedFrom( eGeom::Type( ) )"));
    EXPECT_EQ(slot, nullptr);
}

TEST_F(GeomTemplateTest, SetTemplateStoresOnlyItsOwnInstanceClass) {
    TestDynamicGeom g;
    // Passing true also initialises the geom from the template; the later calls pass false, so the
    // count is still 1 at the end.
    g.SetTemplate(m_first.GetHandle(), true);
    EXPECT_EQ(g.GetTemplate(), &m_first);
    EXPECT_EQ(g.m_nInitCount, 1);
    m_second.m_pInstanceType = TestOtherGeom::Type();
    // The instance class differs from g's, so this template is not stored. The first one does not
    // stay either: the geom ends up with none.
    g.SetTemplate(m_second.GetHandle(), false);
    EXPECT_TRUE(m_log.Asserted("!hTemplate || IsExactlyA( hTemplate->GetInstanceType( ) )"));
    EXPECT_EQ(g.GetTemplate(), nullptr);
    g.SetTemplate(m_first.GetHandle(), false);
    g.SetTemplate(cHandle(), false);
    EXPECT_EQ(g.GetTemplate(), nullptr);
    EXPECT_EQ(g.m_nInitCount, 1);
}

TEST_F(GeomTemplateTest, DynamicTemplateRecordsByVersion) {
    // These values all differ from what the old record below yields, so a field that was not
    // carried over would show.
    m_first.m_fFarFadeStart = 300.0f;
    m_first.m_fNearFadeEnd = 5.0f;
    m_first.m_bCameraYCull = true;
    m_first.m_nFadeAxes = 4;
    m_first.m_fFadeRange = 10.0f;
    WriteFile("v5.gt", [&](cFile& f) { m_first.Write(f); });
    TestDynamicGeomTemplate read;
    ASSERT_TRUE(ReadFile("v5.gt", read));
    EXPECT_EQ(read.m_fFarFadeStart, 300.0f);
    EXPECT_EQ(read.m_fNearFadeEnd, 5.0f);
    EXPECT_TRUE(read.m_bCameraYCull);
    EXPECT_EQ(read.m_nFadeAxes, 4);
    EXPECT_EQ(read.m_fFadeRange, 10.0f);
    TestDynamicGeomTemplate copy;
    copy.CopyFrom(&read);
    EXPECT_EQ(copy.m_fFadeRange, 10.0f);

    // A block of the version, the eGeomTemplate block (of its version) inside, then the float.
    auto writeOld = [&](uint32_t version, uint32_t baseVersion) {
        // Captures by value because version and baseVersion are parameters of writeOld, which has
        // returned by the time WriteFile runs this lambda.
        return [=, this](cFile& f) {
            cWriteBlock block(f, version);
            {
                cWriteBlock base(f, baseVersion);
                // The qualified name bypasses overrides, so just the cObject part goes inside the
                // base block. That block's lifetime ends with this scope, before the float is
                // written.
                m_second.cObject::Write(f);
            }
            block.WriteFloat(500.0f);
        };
    };
    WriteFile("v2.gt", writeOld(2, 1));
    TestDynamicGeomTemplate old;
    ASSERT_TRUE(ReadFile("v2.gt", old));
    EXPECT_EQ(old.m_fFarFadeStart, 500.0f);
    // Version 2 holds the far fade start alone; the other fields come out as 0, false, 0 and, for
    // the range, 44.
    EXPECT_EQ(old.m_fNearFadeEnd, 0.0f);
    EXPECT_FALSE(old.m_bCameraYCull);
    EXPECT_EQ(old.m_nFadeAxes, 0);
    EXPECT_EQ(old.m_fFadeRange, 44.0f);

    // Version 6 is too new and 1 too old for the outer block. In the last case the outer version 5
    // is accepted and the base block fails, so the message names eGeomTemplate and its version 1.
    const struct {
        uint32_t version, baseVersion;
        const char* message;
    } failures[] = {
        {6, 1, "Read failed for object of type: [eDynamicGeomTemplate]. FileVersion: [6/2]"},
        {1, 1, "Read failed for object of type: [eDynamicGeomTemplate]. FileVersion: [1/2]"},
        {5, 2, "Read failed for object of type: [eGeomTemplate]. FileVersion: [2/1]"},
    };
    for (const auto& c : failures) {
        // Without this a message from an earlier case could satisfy the check.
        m_log.Clear();
        WriteFile("bad.gt", writeOld(c.version, c.baseVersion));
        TestDynamicGeomTemplate bad;
        EXPECT_FALSE(ReadFile("bad.gt", bad)) << c.message;
        EXPECT_TRUE(m_log.Contains(c.message)) << c.message;
    }
}

TEST_F(GeomTemplateTest, GeomRecordsAreVersionOneOnly) {
    TestDynamicGeom g;
    g.m_nKey = 0x1234;
    WriteFile("geom.obj", [&](cFile& f) { g.Write(f); });
    TestDynamicGeom read;
    ASSERT_TRUE(ReadFile("geom.obj", read));
    EXPECT_EQ(read.m_nKey, 0x1234);

    const struct {
        uint32_t dynamicVersion, geomVersion;
        const char* message;
    } failures[] = {
        {2, 1, "Read failed for object of type: [eDynamicGeom]. FileVersion: [2/1]"},
        {1, 2, "Read failed for object of type: [eGeom]. FileVersion: [2/1]"},
    };
    for (const auto& c : failures) {
        m_log.Clear();
        WriteFile("bad.obj", [&](cFile& f) {
            // The outer block is version 1 in both cases, so the refusal comes from the inner
            // block that the message names.
            cWriteBlock own(f, 1);
            {
                // The eGeom block is nested in the eDynamicGeom block. Locals are destroyed in
                // reverse order, so geom goes first and dynamic after it.
                cWriteBlock dynamic(f, c.dynamicVersion);
                cWriteBlock geom(f, c.geomVersion);
            }
            own.WriteU16(0);
        });
        TestDynamicGeom bad;
        EXPECT_FALSE(ReadFile("bad.obj", bad)) << c.message;
        EXPECT_TRUE(m_log.Contains(c.message)) << c.message;
    }
}

}  // namespace
