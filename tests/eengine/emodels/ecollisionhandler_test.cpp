// The collision handlers over bins that a cull filled: the ignore list, one transform per run of
// infos, the embed run and its correction, the one-pass and the iterative sweep (slide, corner,
// pass limits), the capsule's spheres and the ignore list's limit.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "eengine/emodels/ecollisioniterator.h"
#include "eengine/ephysics/eembedmultispherecollisionhandler.h"
#include "eengine/ephysics/eembedspherecollisionhandler.h"
#include "eengine/ephysics/esweptmultispherecollisionhandler.h"
#include "eengine/ephysics/esweptspherecollisionhandler.h"
#include "support/testasserts.h"
#include "worldquerykit.h"

namespace {

// Records the infos and frames it is handed.
class RecordingHandler : public eEmbedSphereCollisionHandler {
public:
    void HandleInfo(const eCollisionInfo& info) override {
        m_infos.push_back({info.pGeom, info.nSubIndex});
        eEmbedSphereCollisionHandler::HandleInfo(info);
    }
    void SetTransform(const mMatrix4& localToWorld) override {
        ++m_nTransforms;
        eEmbedSphereCollisionHandler::SetTransform(localToWorld);
    }
    std::vector<std::pair<const eGeom*, int>> m_infos;
    int m_nTransforms = 0;
};

struct Calls {
    int normal = 0, touches = 0, embedded = 0, nullCollector = 0;
};
void Count(eContactCollector* collector, void* user, const eTriangleContact* contacts, int count) {
    Calls& calls = *static_cast<Calls*>(user);
    if (!collector) ++calls.nullCollector;
    if (count > 0 && contacts[0].pSurface && contacts[0].pSurface->IsTrigger())
        ++calls.touches;
    else if (collector && collector->GetContacts(eContactCollector::CT_EMBEDDED) == contacts)
        ++calls.embedded;
    else
        ++calls.normal;
}

class CollisionHandlers : public ::testing::Test {
protected:
    void Cull(const mVector3& centre, float radius, eCollisionBins& bins, uint32_t flags = 0) {
        bins.Clear();
        eCullSphereIterator iterator(&m_kit.World(), nullptr, WorldQueryKit::ALL, flags, &bins);
        iterator.SetQuery(eCullSphereQuery{mSphere(centre, radius)});
        iterator.Iterate();
    }
    // A sweep of the sphere from start by the offset, iterative, through what a cull around it found.
    eSweptSphereCollisionHandler& Sweep(const mVector3& start, const mVector3& offset, float radius,
                                        uint32_t flags = eCollisionHandler::CHF_ITERATIVE) {
        mVector3 end = start;
        end.Add(end, offset);
        Cull(start, radius + offset.Length() + 1.0f, m_bins);
        m_swept.SetSphere(mSphere(start, radius));
        m_swept.Init(flags, &m_bins, mSegment(start, end), &Count, &m_calls);
        m_swept.Process();
        return m_swept;
    }

    WorldQueryKit m_kit;
    eCollisionBins m_bins;
    eSweptSphereCollisionHandler m_swept;
    Calls m_calls;
};

TEST_F(CollisionHandlers, IgnoreEntriesAndOneTransformPerRun) {
    eCollisionBins bins;
    Cull(mVector3(10, 5, 4), 3.0f, bins);
    ASSERT_EQ(bins.GetNumDynamic(), 4);
    struct Case {
        eGeom* geom;
        bool matchParents;
        int collider;
        std::vector<std::pair<const eGeom*, int>> expected;
    };
    const eGeom* model = m_kit.m_pModel;
    const eGeom* child = m_kit.m_pChild;
    const Case cases[] = {
        {nullptr, false, -1, {{model, 0}, {model, 1}, {model, 2}, {child, 0}}},
        {m_kit.m_pModel, true, -1, {}},
        {m_kit.m_pModel, false, -1, {{child, 0}}},
        {m_kit.m_pModel, false, 2, {{model, 0}, {model, 1}, {child, 0}}},
        {m_kit.m_pChild, false, 0, {{model, 0}, {model, 1}, {model, 2}}},
    };
    for (const Case& c : cases) {
        RecordingHandler handler;
        handler.SetSphere(mSphere(mVector3(10, 5, 4), 0.5f));
        handler.Init(eCollisionHandler::CHF_SKIPSTATIC, &bins, nullptr, nullptr);
        if (c.geom) handler.Add(c.geom, c.matchParents, c.collider);
        handler.Process();
        EXPECT_EQ(handler.m_infos, c.expected);
        EXPECT_EQ(handler.m_nTransforms, int(c.expected.size()));  // one collider per info here
    }
    // The static infos of one geom share one transform: the heightmap's tiles, then the floor.
    Cull(mVector3(10, -5, 1.5f), 3.0f, bins);
    RecordingHandler terrain;
    terrain.SetSphere(mSphere(mVector3(10, -5, 1.5f), 0.5f));
    terrain.Init(eCollisionHandler::CHF_SKIPDYNAMIC, &bins, nullptr, nullptr);
    terrain.Process();
    EXPECT_EQ(terrain.m_infos.size(), 5u);
    EXPECT_EQ(terrain.m_nTransforms, 2);

    RecordingHandler none;
    EXPECT_ASSERTS(none.ProcessBins(), "m_pBins != NULL");
    for (int i = 0; i < 4; ++i) none.Add(m_kit.m_pModel, false, i);
    EXPECT_ASSERTS(none.Add(m_kit.m_pChild, false, -1), "m_nIgnore < MAX_IGNORE");
    EXPECT_EQ(none.GetNumIgnored(), 4);
    EXPECT_EQ(none.GetEntry(3).nCollider, 3);
}

TEST_F(CollisionHandlers, EmbedRunsFindOverlapsAndHandTouchesOn) {
    eCollisionBins bins;
    Cull(mVector3(15, 0, 0.3f), 1.0f, bins);
    eEmbedSphereCollisionHandler handler;
    handler.SetSphere(mSphere(mVector3(15, 0, 0.3f), 0.5f));
    Calls calls;
    handler.Init(0, &bins, &Count, &calls);
    ASSERT_TRUE(handler.Process());
    mVector3 correction;
    handler.GetCorrection(correction);
    float sum = 0.0f;
    const eTriangleContact* contacts = handler.GetCollector().GetContacts(eContactCollector::CT_EMBEDDED);
    for (int i = 0; i < handler.GetCollector().GetNumContacts(eContactCollector::CT_EMBEDDED); ++i)
        sum += contacts[i].vNormal.z * contacts[i].fDistance;
    EXPECT_NEAR(contacts[0].fDistance, 0.2f, 1e-4f);
    EXPECT_NEAR(correction.z, sum, 1e-5f);
    EXPECT_EQ(calls.embedded, 1);

    // Only the trigger sheet of the steps: touches, no embedding.
    Cull(mVector3(-10, 0, 4), 0.6f, bins);
    eEmbedSphereCollisionHandler trigger;
    trigger.SetSphere(mSphere(mVector3(-10, 0, 4.2f), 0.5f));
    Calls touched;
    trigger.Init(0, &bins, &Count, &touched);
    EXPECT_FALSE(trigger.Process());
    EXPECT_EQ(touched.touches, 1);
    EXPECT_EQ(touched.nullCollector, 1);
    EXPECT_EQ(touched.embedded, 0);
}

TEST_F(CollisionHandlers, SweepsSlideAndKeepTheirPassLimits) {
    // Touching the floor and pushed into it at 45 degrees: no progress first, then along it.
    const float s = 0.70710678f;
    eSweptSphereCollisionHandler& slide = Sweep(mVector3(15, 0, 0.5f), mVector3(2 * s, 0, -2 * s), 0.5f);
    EXPECT_TRUE(slide.HasHit());
    EXPECT_GE(slide.GetPassCount(), 2);
    EXPECT_NEAR(slide.GetPosition().z, 0.5f, 2e-3f);
    EXPECT_NEAR(slide.GetPosition().x, 15.0f + 2 * s, 2e-3f);
    EXPECT_GE(m_calls.normal, 1);

    // One pass: up to the floor and no further.
    eSweptSphereCollisionHandler& once = Sweep(mVector3(15, 0, 2), mVector3(0, 0, -3), 0.5f, 0);
    EXPECT_EQ(once.GetPassCount(), 1);
    EXPECT_NEAR(once.GetPosition().z, 0.5f, 1e-3f);

    // One-sided sheets: the steps let the sphere up through them from below.
    eSweptSphereCollisionHandler& up = Sweep(mVector3(-10.5f, 0.5f, 1.0f), mVector3(0, 0, 4), 0.4f);
    EXPECT_FALSE(up.HasHit());
    EXPECT_NEAR(up.GetPosition().z, 5.0f, 1e-4f);

    // A sweep of 0.00001 makes one pass; none makes more than 9.
    eSweptSphereCollisionHandler& tiny = Sweep(mVector3(15, 0, 3), mVector3(0.00001f, 0, 0), 0.5f);
    EXPECT_EQ(tiny.GetPassCount(), 1);
    eSweptSphereCollisionHandler& free = Sweep(mVector3(15, 0, 3), mVector3(2, 0, 0), 0.5f);
    EXPECT_EQ(free.GetPassCount(), 1);
    EXPECT_FALSE(free.HasHit());
    EXPECT_NEAR(free.GetPosition().x, 17.0f, 1e-4f);
}

// A pass makes no progress when its stop distance is within the touch distance: the sphere then
// stays where it is and only its heading changes. Each such pass in a row adds the contacts it
// found, and the heading is resolved against all of them from the initial one, so in a real corner
// the heading resolves to nothing within the first passes (every wall touched in the first); the
// stop after four passes in a row without progress is reached by a sweep whose whole length is
// within the touch distance, with nothing in the way.
TEST_F(CollisionHandlers, SweepsStopInCornersAndAfterNinePasses) {
    // Two walls meeting over room B's floor at (18, 8): the sphere resting in the corner and pushed
    // into it stays, and its first pass resolves the push to nothing.
    eMeshShapeBuilder corner;
    const int a = corner.AddVertex(mVector3(0, -4, 0)), b = corner.AddVertex(mVector3(0, -4, 2)),
              c = corner.AddVertex(mVector3(0, 0, 2)), d = corner.AddVertex(mVector3(0, 0, 0)),
              e = corner.AddVertex(mVector3(-4, 0, 0)), f = corner.AddVertex(mVector3(-4, 0, 2));
    corner.AddQuad(a, b, c, d, 0);  // the plane x = 18, facing -x
    corner.AddQuad(e, d, c, f, 0);  // the plane y = 8, facing -y
    m_kit.StaticModel(corner.Build(m_kit.Kit().Pool()), mVector3(18, 8, 0));
    // A round wall of 5-degree facets, seen from inside, centred at (-15, -5) in room A.
    eMeshShapeBuilder round;
    const float radius = 3.0f, step = 5.0f * 3.14159265f / 180.0f;
    for (int k = -2; k <= 18; ++k) {
        const float t1 = -1.5707963f + (float(k) - 0.5f) * step, t2 = t1 + step;
        const mVector3 p1(radius * std::cos(t1), radius * std::sin(t1), 0),
            p2(radius * std::cos(t2), radius * std::sin(t2), 0);
        round.AddQuad(round.AddVertex(p2), round.AddVertex(p1), round.AddVertex(mVector3(p1.x, p1.y, 2)),
                      round.AddVertex(mVector3(p2.x, p2.y, 2)), 0);
    }
    m_kit.StaticModel(round.Build(m_kit.Kit().Pool()), mVector3(-15, -5, 0));
    eGeom::UpdateAll();

    eSweptSphereCollisionHandler& stuck =
        Sweep(mVector3(17.5f, 7.5f, 0.5f), mVector3(0.5f, 0.5f, -0.5f), 0.5f);
    EXPECT_TRUE(stuck.HasHit());
    EXPECT_EQ(stuck.GetPassCount(), 1);
    EXPECT_EQ(mVector3::Distance(stuck.GetPosition(), mVector3(17.5f, 7.5f, 0.5f)), 0.0f);

    // Free, but shorter than the touch distance: four passes without progress, no move.
    eSweptSphereCollisionHandler& shorter = Sweep(mVector3(15, 0, 3), mVector3(0.0005f, 0, 0), 0.5f);
    EXPECT_EQ(shorter.GetPassCount(), eSweptVolumeCollisionHandler::MAX_STALLED_PASSES);
    EXPECT_FALSE(shorter.HasHit());
    EXPECT_EQ(shorter.GetPosition().x, 15.0f);

    // Touching the round wall at its bottom and pushed along and into it: each facet takes a pass
    // to reach and one to turn along, so the sweep ends at the ninth pass part way round.
    const float inner = radius * std::cos(step / 2) - 0.5f;
    const mVector3 start(-15, -5 - inner, 1);
    eSweptSphereCollisionHandler& along = Sweep(start, mVector3(10, -2, 0), 0.5f);
    EXPECT_TRUE(along.HasHit());
    EXPECT_EQ(along.GetPassCount(), eSweptVolumeCollisionHandler::MAX_PASSES);
    const mVector3& end = along.GetPosition();
    EXPECT_GT(end.x, start.x + 0.5f);
    EXPECT_LT(end.x, start.x + 3.0f);
    EXPECT_NEAR(end.z, 1.0f, 1e-4f);
    // Still inside the wall: the facets' corners lie on the circle.
    EXPECT_LE(std::hypot(end.x + 15, end.y + 5), radius - 0.5f);
}

TEST_F(CollisionHandlers, CapsulesBecomeChainsOfSpheresThatSweepTogether) {
    eSweptMultiSphereCollisionHandler capsule;
    capsule.SetCapsule(mVector3(15, 0, 3), mVector3(15, 0, 3), 0.5f);
    ASSERT_EQ(capsule.GetSphereCount(), 2);
    EXPECT_EQ(mVector3::Distance(capsule.GetSphere(0).GetCenter(), capsule.GetSphere(1).GetCenter()), 0.0f);
    capsule.SetCapsule(mVector3(15, 0, 1), mVector3(15, 0, 20), 0.1f);
    EXPECT_EQ(capsule.GetSphereCount(), 4);

    // An upright capsule falling onto the floor: its lowest sphere stops it.
    eCollisionBins bins;
    Cull(mVector3(15, 0, 3), 4.0f, bins);
    capsule.SetUprightCapsule(mVector3(15, 0, 3), 1.0f, 0.5f);
    capsule.Init(0, &bins, mSegment(mVector3(15, 0, 3), mVector3(15, 0, 0)), nullptr, nullptr);
    EXPECT_TRUE(capsule.Process());
    EXPECT_NEAR(capsule.GetPosition().z, 1.5f, 1e-3f);
    EXPECT_NEAR(capsule.GetSphere(0).GetCenter().z, 0.5f, 1e-3f);

    eEmbedMultiSphereCollisionHandler embed;
    embed.SetUprightCapsule(mVector3(15, 0, 1.2f), 1.0f, 0.5f);
    embed.Init(0, &bins, nullptr, nullptr);
    EXPECT_TRUE(embed.Process());
}

}  // namespace
