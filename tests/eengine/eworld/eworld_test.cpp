// The world's rings, stamp and lock: what may join which ring, the refusals while a cull holds the
// lock, and a world that goes away with members still linked.
#include "eengine/eworld/eworld.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/logcapture.h"
#include "eengine/eworld/evolume.h"
#include "geomtestkit.h"

namespace {

class WorldTest : public ::testing::Test {
protected:
    // Flushes the update list while m_world is still alive; the geoms of the test body are gone by
    // then.
    void TearDown() override { eGeom::UpdateAll(); }

    // Visible, radius 1, in the world and placed at x.
    void Place(TestDynamicGeom& g, float x, uint32_t extraFlags = 0) {
        // Initialize gives the radius of 1. The closing UpdateAll carries out the pending placing,
        // so a caller can check the rings and bins right after this returns.
        g.Initialize(nullptr, true);
        g.SetGeomFlags(eGeom::GF_VISIBLE | extraFlags, 0);
        g.SetWorld(&m_world);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = mVector3(x, 0, 0);
        g.SetLocalToWorld(m);
        eGeom::UpdateAll();
    }

    eWorld m_world;
};

TEST_F(WorldTest, GeomsJoinTheOutsideRingOrBinTwo) {
    TestDynamicGeom a, b, bin;
    Place(a, 1);
    Place(b, 2);
    Place(bin, 3, eGeom::GF_WORLDBIN);
    ASSERT_EQ(m_world.GetFirstGeom(), &a);
    EXPECT_EQ(m_world.GetFirstBinGeom(eWorld::WGB_WORLD), &bin);
    EXPECT_EQ(m_world.GetFirstBinGeom(0), nullptr);
    // Leaving: b stays alone in the ring.
    a.SetGeomFlags(0, eGeom::GF_VISIBLE);
    EXPECT_EQ(m_world.GetFirstGeom(), &b);
    bin.SetGeomFlags(0, eGeom::GF_VISIBLE);
    EXPECT_EQ(m_world.GetFirstBinGeom(eWorld::WGB_WORLD), nullptr);
    // A negative radius is not placed.
    mVector3 sphere(0, 0, 0);
    // The radius travels in the w of the position vector.
    sphere.w = -1.0f;
    m_world.AddGeom(&a, sphere);
    EXPECT_EQ(m_world.GetFirstGeom(), &b);
    // The bins take any geom outside rooms; bin numbers are checked.
    cLogCapture log;
    m_world.AddGeomToBin(&a, 3);
    EXPECT_TRUE(log.Asserted("bin < WGB_MAXBINS"));
    m_world.AddGeomToBin(&a, 1);
    EXPECT_EQ(m_world.GetFirstBinGeom(1), &a);
    m_world.RemoveGeomFromBin(&a, 1);
    EXPECT_EQ(m_world.GetFirstBinGeom(1), nullptr);
}

TEST_F(WorldTest, TheLockRefusesGeomChanges) {
    TestDynamicGeom a, b;
    Place(a, 1);
    b.Initialize(nullptr, true);
    b.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    cLogCapture log;
    {
        eWorldLock outer(&m_world);
        // Locks nest: the count goes to 2, and the world is unlocked again when both scopes have
        // ended.
        eWorldLock inner(&m_world);
        EXPECT_EQ(m_world.GetLockCount(), 2);
        m_world.AddGeom(&b, mVector3(0, 0, 0));
        m_world.RemoveGeom(&a);
    }
    EXPECT_TRUE(log.Contains("AddGeom called while world was locked!"));
    EXPECT_TRUE(log.Contains("RemoveGeom called while world was locked!"));
    EXPECT_FALSE(m_world.IsLocked());
    // Nothing moved.
    EXPECT_EQ(m_world.GetFirstGeom(), &a);
    // The refused removal is dropped; it did not put the geom on the update list to be done later.
    EXPECT_EQ(a.GetNextUpdate(), nullptr);
    m_world.RemoveGeom(&a);
    EXPECT_EQ(m_world.GetFirstGeom(), nullptr);
}

TEST_F(WorldTest, VolumesJoinOnlyWhenActive) {
    eVolume v;
    v.SetShape(eVolume::VOLUME_SPHERE, 1.0f, mVector3(1, 1, 1));
    v.SetWorld(&m_world);
    // Having its world set is not enough for a volume: even this direct call is ignored until
    // VF_ACTIVE is on.
    m_world.AddVolume(&v, mVector3(0, 0, 0));
    EXPECT_EQ(m_world.GetFirstVolume(), nullptr);
    v.SetVolumeFlags(eVolume::VF_ACTIVE, 0);
    EXPECT_EQ(m_world.GetFirstVolume(), &v);
    v.SetTransform(mMatrix4::Identity());
    EXPECT_EQ(m_world.GetFirstVolume(), &v) << "placed once";
}

TEST(eWorld, StampsCountUp) {
    // The counter is shared by the whole process, so earlier tests may have advanced it and only
    // the lower bound of 1 is certain. 0 is left free, and TestDynamicGeom::Cull treats it as no
    // stamp.
    const int first = eWorld::NextQueryStamp();
    EXPECT_GE(first, 1);
    EXPECT_EQ(eWorld::NextQueryStamp(), first + 1);
}

TEST(eWorld, GoingAwayWithMembersAssertsAndUnlinksThem) {
    cLogCapture log;
    TestDynamicGeom g;
    eVolume v;
    // On the heap so that it can be destroyed before g and v, which outlive it here.
    auto world = std::make_unique<eWorld>();
    g.Initialize(nullptr, true);
    g.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    g.SetWorld(world.get());
    eGeom::UpdateAll();
    v.SetShape(eVolume::VOLUME_SPHERE, 1.0f, mVector3(1, 1, 1));
    v.SetWorld(world.get());
    v.SetVolumeFlags(eVolume::VF_ACTIVE, 0);
    ASSERT_EQ(world->GetFirstGeom(), &g);
    // The destructor asserts on what is still linked, then unlinks it and clears its world
    // pointer; otherwise g and v would hold a pointer to freed memory when their own destructors
    // run.
    world.reset();
    EXPECT_TRUE(log.Asserted("m_pFirstGeom == NULL"));
    EXPECT_TRUE(log.Asserted("m_pFirstVolume == NULL"));
    EXPECT_FALSE(log.Asserted("m_pFirstRoom == NULL"));
    // Neither keeps the world it was in.
    EXPECT_EQ(g.GetWorld(), nullptr);
    EXPECT_EQ(v.GetWorld(), nullptr);
}

}  // namespace
