// Dynamic geoms: the parent/child hierarchy, its flag and transform propagation, detaching, the
// hierarchy cull and the distance fade.
#include "eengine/eworld/edynamicgeom.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/logcapture.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/eworld.h"
#include "geomtestkit.h"

namespace {

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

void ExpectNear(const mVector3& a, const mVector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TestDynamicGeom* g : {&m_root, &m_child, &m_grandchild}) {
            g->Initialize(nullptr, true);
            g->SetWorld(&m_world);
        }
    }
    void TearDown() override {
        // The update ring is reached through static calls, so a geom left pending here would still
        // be there for the next test. It is drained while the three geoms still exist.
        eGeom::UpdateAll();
        EXPECT_EQ(eGeom::GetFirstUpdate(), nullptr);
    }

    // Declared before the geoms, so it is destroyed after them and their world pointer stays valid
    // to the end.
    eWorld m_world;
    TestDynamicGeom m_root, m_child, m_grandchild;
};

TEST_F(HierarchyTest, ChainFollowsItsRootAndSubObjects) {
    m_root.SetLocalToWorld(At(10, 0, 0));
    m_root.m_subOffset = mVector3(0, 0, 5);
    m_root.AddChild(&m_child, 0);
    m_child.SetLocalToWorld(At(10, 1, 5));
    m_child.AddChild(&m_grandchild, -1);
    m_grandchild.SetLocalToWorld(At(10, 1, 7));
    eGeom::UpdateAll();
    // The root plus its sub-object offset stands at (10, 0, 5), so the child at (10, 1, 5) keeps
    // (0, 1, 0). The grandchild is attached with index -1 and gets no sub-object offset: (10, 1,
    // 7) less (10, 1, 5) is (0, 0, 2).
    ExpectNear(m_child.GetLocalToParent().m_pos, mVector3(0, 1, 0));
    ExpectNear(m_grandchild.GetLocalToParent().m_pos, mVector3(0, 0, 2));
    EXPECT_EQ(m_grandchild.GetRoot(), &m_root);

    mMatrix4 turned = At(0, 20, 0);
    turned.SetHeadingPitchRoll(90, 0, 0);
    m_root.SetLocalToWorld(turned);
    // Moving the root queues geoms two levels down at once, before UpdateAll recomputes anything.
    EXPECT_TRUE(m_grandchild.IsInUpdateList());
    eGeom::UpdateAll();
    // Heading 90 turns +y towards -x: the child's +1 y offset becomes -1 x.
    ExpectNear(m_child.GetLocalToWorld().m_pos, mVector3(-1, 20, 5));
    ExpectNear(m_grandchild.GetLocalToWorld().m_pos, mVector3(-1, 20, 7));

    // Position only: the parent's rotation is not applied.
    m_child.SetDynamicFlags(eDynamicGeom::DGF_POSITIONONLY, 0);
    // The mark makes the next GetLocalToWorld recompute without UpdateAll. The root at (0, 20, 0),
    // the sub-object offset (0, 0, 5) and the unturned child offset (0, 1, 0) add up to (0, 21,
    // 5).
    m_child.SetGeomFlags(eGeom::GF_NEEDSLOCALTOWORLDUPDATE, 0);
    ExpectNear(m_child.GetLocalToWorld().m_pos, mVector3(0, 21, 5));
    m_root.DetachAllChildren();
    m_child.DetachAllChildren();
}

TEST_F(HierarchyTest, AttachingPassesFlagsAndKeepsTheSubIndex) {
    m_root.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_CAMERACENTERED, eGeom::GF_SCALEY);
    m_child.SetGeomFlags(eGeom::GF_WORLDBIN, 0);
    // With this flag the grandchild keeps its own visibility but still takes CAMERACENTERED from
    // the parent.
    m_grandchild.SetDynamicFlags(eDynamicGeom::DGF_OWNVISIBILITY, 0);
    m_root.AddChild(&m_child, 3);
    m_root.AddChild(&m_grandchild, 4);
    // VISIBLE and CAMERACENTERED come from the root, WORLDBIN is the child's own and survives, and
    // SCALEY is gone because the scale flags follow the parent. The pending-update mark is masked
    // out, so the check does not depend on it.
    EXPECT_EQ(m_child.GetGeomFlags() & ~eGeom::GF_NEEDSLOCALTOWORLDUPDATE,
              eGeom::GF_VISIBLE | eGeom::GF_CAMERACENTERED | eGeom::GF_WORLDBIN | eGeom::GF_SCALEX |
                  eGeom::GF_SCALEZ);
    EXPECT_FALSE(m_grandchild.GetGeomFlags() & eGeom::GF_VISIBLE);
    EXPECT_TRUE(m_grandchild.GetGeomFlags() & eGeom::GF_CAMERACENTERED);
    // Attaching to the parent it already has leaves the link as it was: the index stays 3 and does
    // not become 9.
    m_root.AddChild(&m_child, 9);
    EXPECT_EQ(m_child.GetParentSubIndex(), 3);
    // Later changes run down too.
    m_root.SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_CAMERACENTERED);
    EXPECT_FALSE(m_child.GetGeomFlags() & (eGeom::GF_VISIBLE | eGeom::GF_CAMERACENTERED));
    EXPECT_FALSE(m_grandchild.GetGeomFlags() & eGeom::GF_CAMERACENTERED);
    // Moving to another parent.
    m_child.AddChild(&m_grandchild, 1);
    EXPECT_EQ(m_root.GetFirstChild(), &m_child);
    // Siblings form a ring, so a sole child is its own next sibling. AddChild took the grandchild
    // out of the root's ring without an explicit detach.
    EXPECT_EQ(m_child.GetNextSibling(), &m_child);
    EXPECT_EQ(m_grandchild.GetParent(), &m_child);
    m_child.DetachAllChildren();
    m_root.DetachAllChildren();
    EXPECT_EQ(m_root.GetFirstChild(), nullptr);
    EXPECT_EQ(m_child.GetParentSubIndex(), -1);
}

TEST_F(HierarchyTest, DetachKeepsTheWorldPositionWithoutScale) {
    mMatrix4 scaled = At(1, 2, 3);
    scaled.SetHeadingPitchRoll(30, 10, 0);
    // Doubles the rotation rows but not the position, so the parent carries a scale that the
    // detached child must not keep.
    for (int i = 0; i < 3; ++i) scaled.m_rows[i].Scale(2.0f);
    m_root.SetLocalToWorld(scaled);
    m_root.AddChild(&m_child, -1);
    m_child.SetLocalToWorld(At(4, 5, 6));
    m_child.ApplyLocalToWorld(m_child.GetLocalToWorld());
    const mVector3 before = m_child.GetLocalToWorld().m_pos;
    ExpectNear(before, mVector3(4, 5, 6), 1e-4f);
    m_child.DetachFromParent();
    EXPECT_EQ(m_child.GetParent(), nullptr);
    EXPECT_EQ(m_root.GetFirstChild(), nullptr);
    const mMatrix4& after = m_child.GetLocalToWorld();
    ExpectNear(after.m_pos, before);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after.m_rows[i].Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(after.m_rows[0].Dot(after.m_rows[1]), 0.0f, 1e-5f);
}

TEST_F(HierarchyTest, RefusedChildrenAndDeletion) {
    cLogCapture log;
    m_root.AddChild(nullptr, 0);
    m_root.AddChild(&m_root, 0);
    m_root.AddChild(&m_child, 0);
    m_child.AddChild(&m_grandchild, 0);
    // The root is already two levels above the grandchild, so this link would close a loop that a
    // walk up the parents could not leave. It is refused with a log message, where null and self
    // hit assertions.
    m_grandchild.AddChild(&m_root, 0);
    EXPECT_TRUE(log.Asserted("pChild != NULL"));
    EXPECT_TRUE(log.Asserted("pChild != this"));
    EXPECT_TRUE(log.Contains("AddChild: the child is an ancestor of this geom; not attached"));
    EXPECT_EQ(m_root.GetParent(), nullptr);
    m_grandchild.MarkChildrenDirty();
    EXPECT_TRUE(log.Asserted("m_pFirstChild != NULL"));

    // Empties the ring, so what is queued next comes from MarkChildrenDirty alone. That call stops
    // at the direct children, unlike SetLocalToWorld on the root, which also queues a grandchild.
    eGeom::UpdateAll();
    m_root.MarkChildrenDirty();
    EXPECT_TRUE(m_child.IsInUpdateList());
    EXPECT_FALSE(m_grandchild.IsInUpdateList());

    // A parent going frees its children where they stand; a child going leaves the ring of its parent.
    auto* middle = new TestDynamicGeom;
    middle->SetWorld(&m_world);
    m_root.AddChild(middle, -1);
    middle->AddChild(&m_grandchild, -1);
    delete middle;
    EXPECT_EQ(m_grandchild.GetParent(), nullptr);
    EXPECT_EQ(m_root.GetFirstChild(), &m_child);
    EXPECT_EQ(m_child.GetNextSibling(), &m_child);
    m_root.DetachAllChildren();
}

TEST_F(HierarchyTest, CullHierarchyVisitsGeomsOfTheTemplateClass) {
    TestDynamicGeomTemplate geomTemplate;
    // The root has no template and is not culled itself, yet the walk still goes on to its
    // children. The grandchild's template does match, so its own flag is what keeps it out.
    m_root.SetTemplate(cHandle(), false);
    m_root.AddChild(&m_child, -1);
    m_child.AddChild(&m_grandchild, -1);
    geomTemplate.Register();
    m_child.SetTemplate(geomTemplate.GetHandle(), false);
    m_grandchild.SetTemplate(geomTemplate.GetHandle(), false);
    m_grandchild.SetDynamicFlags(eDynamicGeom::DGF_NOHIERARCHYCULL, 0);
    eCamera camera;
    auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
    m_root.CullHierarchy(TestDynamicGeomTemplate::Type(), 1, &camera, nullptr, bins.get(), 0, 0, nullptr,
                         1.0f);
    EXPECT_EQ(m_root.m_nCulls, 0);
    EXPECT_EQ(m_child.m_nCulls, 1);
    EXPECT_EQ(m_grandchild.m_nCulls, 0);
    ASSERT_EQ(bins->GetCount(), 1);
    EXPECT_EQ(bins->GetEntry(0).m_pGeom, &m_child);
    m_child.DetachAllChildren();
    m_root.DetachAllChildren();
}

// Up to the limit the factor is 1, then it falls linearly: limit 100 and range 20 give 1 - 10 / 20
// = 0.5 at 110, and 0 from 120 on. With range 0 there is no slope to divide by: 100 still gives 1
// and 100.01 gives 0.
TEST(DynamicGeomFade, FadeFactorFallsOverItsRangeAndARangeOfZeroIsAnEdge) {
    const struct {
        float limit, distance, range, expected;
    } cases[] = {
        {100, 50, 20, 1.0f},  {100, 100, 20, 1.0f}, {100, 110, 20, 0.5f},    {100, 120, 20, 0.0f},
        {100, 500, 20, 0.0f}, {100, 100, 0, 1.0f},  {100, 100.01f, 0, 0.0f}, {100, 5, 0, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ComputeFadeFactor(c.limit, c.distance, c.range), c.expected, 1e-5f)
            << c.limit << " " << c.distance << " " << c.range;
}

TEST(DynamicGeomFade, DistanceNearFarAndAxes) {
    TestDynamicGeomTemplate settings;
    settings.Register();
    settings.m_fFarFadeStart = 100.0f;
    settings.m_fFadeRange = 20.0f;
    TestDynamicGeom geom;
    eCamera camera;
    camera.SetPerspective(75.0f, 0.5f, 1000.0f);
    EXPECT_EQ(geom.ComputeFade(&camera, 1.0f), 0.0f);  // no template
    geom.SetTemplate(settings.GetHandle(), false);
    // The geom's own fade multiplies the distance fade, so 0.5 is the highest value in the table
    // below.
    geom.SetFade(0.5f);

    // Each expected value is 0.5 times the distance factor. At 15 with near end 20 that factor is
    // 15 / 20 = 0.75, giving 0.375. With near end 80 the near fade is cut to the range of 20 and
    // runs from 60 to 80, so 70 gives 0.5 * 0.5 = 0.25.
    const struct {
        mVector3 position;
        float nearEnd;
        int axes;
        bool yCull;
        float expected;
    } cases[] = {
        {mVector3(0, 50, 0), 0.0f, 0, false, 0.5f},     // no near fade with near end 0
        {mVector3(0, 110, 0), 0.0f, 0, false, 0.25f},   // half way through the far fade
        {mVector3(0, 120, 0), 0.0f, 0, false, 0.0f},    // exactly start + range
        {mVector3(0, 500, 3), 0.0f, 3, false, 0.5f},    // only z counts
        {mVector3(0, 0, 130), 0.0f, 1, false, 0.5f},    // only x counts
        {mVector3(0, 15, 0), 20.0f, 0, false, 0.375f},  // near fade from 0 to 20
        {mVector3(0, 70, 0), 80.0f, 0, false, 0.25f},   // near fade spans at most the range
        {mVector3(0, 60, 0), 80.0f, 0, false, 0.0f},    // before the near fade begins
        {mVector3(0, -3, 0), 0.0f, 0, true, 0.0f},      // more than 2 below the camera's y
        {mVector3(0, -1, 0), 0.0f, 0, true, 0.5f},
    };
    for (const auto& c : cases) {
        // The geom sees these changes through its template handle, with no new SetTemplate call.
        settings.m_fNearFadeEnd = c.nearEnd;
        settings.m_nFadeAxes = c.axes;
        settings.m_bCameraYCull = c.yCull;
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = c.position;
        geom.SetLocalToWorld(m);
        EXPECT_NEAR(geom.ComputeFade(&camera, 1.0f), c.expected, 1e-5f)
            << c.position.y << " " << c.position.z << " near " << c.nearEnd << " axes " << c.axes;
    }
    settings.m_bCameraYCull = false;
    settings.m_nFadeAxes = 0;
    settings.m_fNearFadeEnd = 80.0f;
    // At 30 the near fade would give 0, since it begins at 60; with the camera flag the geom's own
    // 0.5 is left.
    geom.SetLocalToWorld(At(0, 30, 0));
    camera.SetFlags(eCamera::FLAG_NO_NEAR_FADE, 0);
    EXPECT_NEAR(geom.ComputeFade(&camera, 1.0f), 0.5f, 1e-5f);
    settings.m_fNearFadeEnd = 0.0f;
    geom.SetLocalToWorld(At(0, 110, 0));
    camera.SetFlags(eCamera::FLAG_NO_FAR_FADE, 0);
    EXPECT_NEAR(geom.ComputeFade(&camera, 1.0f), 0.5f, 1e-5f);
    geom.SetLocalToWorld(At(0, 5000, 0));
    camera.SetFlags(eCamera::FLAG_ALWAYS_VISIBLE, 0);
    // This flag overrides the geom's own fade as well as the distance, so the result is 1 and not
    // 0.5.
    EXPECT_EQ(geom.ComputeFade(&camera, 1.0f), 1.0f);
}

}  // namespace
