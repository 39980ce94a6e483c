// Swept and overlap tests of a sphere against spheres, segments, capsules, boxes and triangles.
#include <algorithm>
#include <random>

#include "mmath/mclosest.h"
#include "mmath/msweeptest.h"
#include "msweeptestkit.h"
#include "mtestutil.h"

namespace {

// ---- sphere against sphere, segment and capsule -------------------------------------------

TEST(SweepSphereSphere, HeadOnContactReachAndApproach) {
    // Radii 1 and 1 with centres 5 apart leave a gap of 3, so contact comes at t = 3. Here t is a
    // distance along the sweep, not a fraction of it.
    const mSphere other(mVector3(5, 0, 0), 1.0f);
    mSweepHit hit;
    ASSERT_TRUE(SweepSphereSphere(mSphere(mVector3(0, 0, 0), 1),
                                  Sweep(mVector3(0, 0, 0), mVector3(1, 0, 0), 10), other, hit));
    // The position is the moving centre at contact, the point lies on the other sphere's surface,
    // and the normal runs from the other sphere towards the moving one.
    ExpectHit(hit, mVector3(3, 0, 0), mVector3(4, 0, 0), mVector3(-1, 0, 0), 3, false);
    // A reach of 2.9 stops 0.1 short of the gap of 3.
    EXPECT_FALSE(SweepSphereSphere(mSphere(mVector3(0, 0, 0), 1),
                                   Sweep(mVector3(0, 0, 0), mVector3(1, 0, 0), 2.9f), other, hit));
    EXPECT_FALSE(SweepSphereSphere(mSphere(mVector3(0, 0, 0), 1),
                                   Sweep(mVector3(0, 0, 0), mVector3(0, 1, 0), 10), other,
                                   hit));  // passes by
    EXPECT_FALSE(SweepSphereSphere(mSphere(mVector3(0, 0, 0), 1),
                                   mSegment(mVector3(0, 0, 0), mVector3(0, 0, 0)), other, hit));  // no motion
}

// The sphere sweep is the one whose start overlap depends on direction. The capsule and box sweeps
// below report a start overlap even when the sphere moves away.
TEST(SweepSphereSphere, OverlapCountsOnlyWhileApproaching) {
    const mSphere other(mVector3(2, 0, 0), 1.0f);
    mSweepHit hit;
    // Touching exactly at the start, moving in: an overlap at t = 0.
    ASSERT_TRUE(SweepSphereSphere(mSphere(mVector3(0, 0, 0), 1),
                                  Sweep(mVector3(0, 0, 0), mVector3(1, 0, 0), 5), other, hit));
    // On a start overlap the position stays at the sweep's start and t is 0. The point is still on
    // the other sphere's surface, at x = 2 - 1 = 1.
    ExpectHit(hit, mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(-1, 0, 0), 0, true);
    // Overlapping but moving apart.
    EXPECT_FALSE(SweepSphereSphere(mSphere(mVector3(1, 0, 0), 1),
                                   Sweep(mVector3(1, 0, 0), mVector3(-1, 0, 0), 5), other, hit));
}

// The segment sweep solves for the centre coming within the radius of the segment's line, then
// accepts the root only if the contact falls between the end points. It reports no start overlap
// of its own, so a caller has to test for that separately.
TEST(SweepSphereSegment, ContactInsideOnlyAndTheLeavingRoot) {
    const mSphere sphere(mVector3(0, 0, 5), 1.0f);
    const mSegment down = Sweep(mVector3(0, 0, 5), mVector3(0, 0, -1), 10);
    mSweepHit hit;
    ASSERT_TRUE(SweepSphereSegment(sphere, down, mVector3(-5, 0, 0), mVector3(5, 0, 0), hit));
    // The centre starts 5 above the segment and stops one radius above it, so t = 5 - 1 = 4.
    ExpectHit(hit, mVector3(0, 0, 1), mVector3(0, 0, 0), mVector3(0, 0, 1), 4, false);
    // Off the end (the callers test end points as vertices), degenerate, out of reach.
    EXPECT_FALSE(SweepSphereSegment(sphere, down, mVector3(2, 0, 0), mVector3(5, 0, 0), hit));
    // A segment of zero length has no direction and is refused, although this sweep passes
    // straight through the point.
    EXPECT_FALSE(SweepSphereSegment(sphere, down, mVector3(0, 0, 0), mVector3(0, 0, 0), hit));
    EXPECT_FALSE(SweepSphereSegment(sphere, Sweep(mVector3(0, 0, 5), mVector3(0, 0, -1), 3.9f),
                                    mVector3(-5, 0, 0), mVector3(5, 0, 0), hit));
    // Moving along the segment's line never meets it.
    EXPECT_FALSE(SweepSphereSegment(sphere, Sweep(mVector3(0, 0, 5), mVector3(1, 0, 0), 10),
                                    mVector3(-5, 0, 0), mVector3(5, 0, 0), hit));
    // Already around the line: no start overlap, the root where it leaves.
    const mSphere low(mVector3(0, 0, 0.5f), 1.0f);
    // With the centre at z = 0.5 - t, a distance of 1 from the line gives t = -0.5 or t = 1.5. The
    // entry lies behind the start, so the leaving root 1.5 is the one reported, with the centre at
    // z = -1.
    ASSERT_TRUE(SweepSphereSegment(low, Sweep(mVector3(0, 0, 0.5f), mVector3(0, 0, -1), 10),
                                   mVector3(-5, 0, 0), mVector3(5, 0, 0), hit));
    EXPECT_NEAR(hit.m_fT, 1.5f, 1e-5f);
    EXPECT_FALSE(hit.m_bOverlapping);
}

TEST(SweepSphereCapsule, SideCapAndStartOverlap) {
    // The sweep behaves like a ray from the sphere's centre against the capsule grown by the
    // sphere's radius, here 0.5 + 1 = 1.5.
    const mCapsule capsule(mVector3(-2, 0, 0), mVector3(2, 0, 0), 0.5f);
    mSweepHit hit;
    ASSERT_TRUE(SweepSphereCapsule(mSphere(mVector3(0, 0, 5), 1),
                                   Sweep(mVector3(0, 0, 5), mVector3(0, 0, -1), 10), capsule, hit));
    // The side of the grown capsule is at z = 1.5, so t = 5 - 1.5 = 3.5.
    ExpectHit(hit, mVector3(0, 0, 1.5f), mVector3(0, 0, 0.5f), mVector3(0, 0, 1), 3.5f, false);
    // End on, the grown cap reaches x = 2 + 1.5 = 3.5, and a start at x = 6 leaves t = 2.5.
    ASSERT_TRUE(SweepSphereCapsule(mSphere(mVector3(6, 0, 0), 1),
                                   Sweep(mVector3(6, 0, 0), mVector3(-1, 0, 0), 10), capsule, hit));
    ExpectHit(hit, mVector3(3.5f, 0, 0), mVector3(2.5f, 0, 0), mVector3(1, 0, 0), 2.5f, false);
    // Centre within the grown capsule but outside the capsule: an overlap, whatever the motion.
    ASSERT_TRUE(SweepSphereCapsule(mSphere(mVector3(0, 0, 1), 1),
                                   Sweep(mVector3(0, 0, 1), mVector3(0, 0, 1), 10), capsule, hit));
    // For a start overlap the point is on the capsule's axis, (0, 0, 0), not on its surface at z =
    // 0.5 as in the swept hits above.
    ExpectHit(hit, mVector3(0, 0, 1), mVector3(0, 0, 0), mVector3(0, 0, 1), 0, true);
    // Centre inside the capsule itself: nothing.
    EXPECT_FALSE(SweepSphereCapsule(mSphere(mVector3(0, 0, 0.2f), 1),
                                    Sweep(mVector3(0, 0, 0.2f), mVector3(0, 0, 1), 10), capsule, hit));
    // Moving along y at z = 5 keeps the centre at least 5 from the axis, well outside the grown
    // radius of 1.5.
    EXPECT_FALSE(SweepSphereCapsule(mSphere(mVector3(0, 0, 5), 1),
                                    Sweep(mVector3(0, 0, 5), mVector3(0, 1, 0), 10), capsule, hit));
}

// ---- sphere against a box ------------------------------------------------------------------

const mBox UNIT_BOX(mVector3(0, 0, 0), mVector3(1, 1, 1));

// Each of the three kinds of box feature gets one sweep, aimed so that only that feature can stop
// the sphere first. The normal then shows which one answered: one, two or three non-zero
// components.
TEST(SweepSphereBox, FaceEdgeAndCorner) {
    mSweepHit hit;
    // Near face 3 units from the sphere's surface.
    ASSERT_TRUE(SweepSphereBox(mSphere(mVector3(-3.5f, 0.5f, 0.5f), 0.5f),
                               Sweep(mVector3(-3.5f, 0.5f, 0.5f), mVector3(1, 0, 0), 10), UNIT_BOX, hit));
    ExpectHit(hit, mVector3(-0.5f, 0.5f, 0.5f), mVector3(0, 0.5f, 0.5f), mVector3(-1, 0, 0), 3, false);
    // Diagonally onto the edge x = y = 0.
    const float root2 = std::sqrt(2.0f), root3 = std::sqrt(3.0f);
    ASSERT_TRUE(SweepSphereBox(mSphere(mVector3(-2, -2, 0.5f), 0.5f),
                               Sweep(mVector3(-2, -2, 0.5f), mVector3(1, 1, 0), 10), UNIT_BOX, hit));
    // The centre starts 2 * sqrt(2), about 2.828, from the edge in the xy plane and stops one
    // radius short, at t of about 2.328.
    const float edgeT = 2 * root2 - 0.5f;
    ExpectHit(hit, mVector3(-0.5f / root2, -0.5f / root2, 0.5f), mVector3(0, 0, 0.5f),
              mVector3(-1 / root2, -1 / root2, 0), edgeT, false, 1e-4f);
    // Along the diagonal onto corner 0.
    ASSERT_TRUE(SweepSphereBox(mSphere(mVector3(-2, -2, -2), 0.5f),
                               Sweep(mVector3(-2, -2, -2), mVector3(1, 1, 1), 10), UNIT_BOX, hit));
    // At contact the centre is 0.5 from the corner along the diagonal, so each coordinate is -0.5
    // / sqrt(3), about -0.289.
    const float c = -0.5f / root3;
    ExpectHit(hit, mVector3(c, c, c), mVector3(0, 0, 0), mVector3(-1 / root3, -1 / root3, -1 / root3),
              2 * root3 - 0.5f, false, 1e-4f);
    // The path runs parallel to the near face, 3.5 away from it, so a radius of 0.5 never reaches
    // the box.
    EXPECT_FALSE(SweepSphereBox(mSphere(mVector3(-3.5f, 0.5f, 0.5f), 0.5f),
                                Sweep(mVector3(-3.5f, 0.5f, 0.5f), mVector3(0, 1, 0), 10), UNIT_BOX, hit));
}

TEST(SweepSphereBox, OverlapAtTheStart) {
    mSweepHit hit;
    // The centre is 0.3 outside the face x = 0 with radius 0.5. It slides along the face without
    // approaching it, and the overlap is still reported.
    ASSERT_TRUE(SweepSphereBox(mSphere(mVector3(-0.3f, 0.5f, 0.5f), 0.5f),
                               Sweep(mVector3(-0.3f, 0.5f, 0.5f), mVector3(0, 1, 0), 10), UNIT_BOX, hit));
    ExpectHit(hit, mVector3(-0.3f, 0.5f, 0.5f), mVector3(0, 0.5f, 0.5f), mVector3(-1, 0, 0), 0, true);
    // Beside a corner: the faces' nearest points are the corner, found by the corner stage too.
    ASSERT_TRUE(SweepSphereBox(mSphere(mVector3(-0.2f, -0.2f, -0.2f), 0.5f),
                               Sweep(mVector3(-0.2f, -0.2f, -0.2f), mVector3(-1, 0, 0), 10), UNIT_BOX, hit));
    // The corner is 0.2 * sqrt(3), about 0.346, from the centre, which is less than the radius
    // 0.5. The sphere moves away in x, yet the start overlap counts.
    EXPECT_TRUE(hit.m_bOverlapping);
    EXPECT_TRUE(mNear3(hit.m_point, mVector3(0, 0, 0), 1e-6f));
}

TEST(OverlapSphereBox, FacesAndACentreInside) {
    mSweepHit hit;
    // The overlap functions put the penetration depth in m_fT, where the sweeps put the distance
    // travelled. The centre is 0.2 above the top face, so the depth is 0.5 - 0.2 = 0.3.
    ASSERT_TRUE(OverlapSphereBox(mSphere(mVector3(0.5f, 1.2f, 0.5f), 0.5f), UNIT_BOX, hit));
    ExpectHit(hit, mVector3(0.5f, 1.2f, 0.5f), mVector3(0.5f, 1, 0.5f), mVector3(0, 1, 0), 0.3f, true);
    // A centre inside the box gives no overlap, so a caller can't read false as proof that the
    // shapes are apart.
    EXPECT_FALSE(OverlapSphereBox(mSphere(mVector3(0.5f, 0.5f, 0.5f), 0.6f), UNIT_BOX, hit));
    EXPECT_FALSE(OverlapSphereBox(mSphere(mVector3(0.5f, 1.5f, 0.5f), 0.5f), UNIT_BOX, hit));  // touching
}

// Compares the analytic sweep with a brute-force walk along the same path. The walk needs only the
// distance from a point to the box, so it shares no contact logic with the function under test.
TEST(SweepSphereBox, RandomSweepsFindTheFirstTouch) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coord(-4.0f, 4.0f), size(0.2f, 3.0f), radius(0.1f, 1.5f);
    constexpr int STEPS = 2000;
    int hits = 0, misses = 0;
    for (int i = 0; i < 1500; ++i) {
        const mVector3 lo(coord(rng) * 0.5f, coord(rng) * 0.5f, coord(rng) * 0.5f);
        const mBox box(lo, mVector3(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        // Starts spread over twice the range of the ends, which sends many sweeps inwards, past or
        // into boxes placed near the origin.
        const mVector3 from(coord(rng) * 2, coord(rng) * 2, coord(rng) * 2),
            to(coord(rng), coord(rng), coord(rng));
        const mSphere sphere(from, radius(rng));
        const mSegment sweep(from, to);
        // Clamping the centre into the box gives its nearest point, so this distance is 0 for a
        // centre inside.
        const auto distance = [&](const mVector3& c) {
            mVector3 q;
            box.ClampPoint(c, q);
            return mVector3::Distance(c, q);
        };
        // Starts that overlap or nearly touch are skipped, because every hit checked below must be
        // a swept one with m_bOverlapping false.
        if (distance(from) <= sphere.GetRadius() + 1e-3f) continue;
        float sampled = -1;
        for (int k = 0; k <= STEPS && sampled < 0; ++k) {
            mVector3 c;
            c.SetAddScaled(from, sweep.m_direction, sweep.m_fLength * k / STEPS);
            // The first sample within the radius ends the loop. It can come up to one step after
            // the true contact, never before it beyond rounding.
            if (distance(c) <= sphere.GetRadius()) sampled = sweep.m_fLength * k / STEPS;
        }
        mSweepHit hit;
        const bool found = SweepSphereBox(sphere, sweep, box, hit);
        const float step = sweep.m_fLength / STEPS;
        if (sampled < 0) {
            // When no sample touches, the sweep may still report a contact within its last step,
            // where rounding at the end of the path can decide. An earlier contact is an error.
            EXPECT_FALSE(found && hit.m_fT < sweep.m_fLength - step) << i << " t " << hit.m_fT;
            ++misses;
            continue;
        }
        ASSERT_TRUE(found) << i << " sampled " << sampled;
        ++hits;
        EXPECT_FALSE(hit.m_bOverlapping) << i;
        // The tolerance is one step for the spacing of the samples plus 1e-3 for rounding.
        EXPECT_NEAR(hit.m_fT, sampled, step + 1e-3f) << i;
        // These checks don't depend on the sampling: at contact the centre is exactly one radius
        // from the box, and the reported point belongs to the box.
        EXPECT_NEAR(distance(hit.m_position), sphere.GetRadius(), 1e-3f) << i;
        EXPECT_NEAR(distance(hit.m_point), 0.0f, 1e-3f) << i;
        EXPECT_NEAR(hit.m_normal.Length(), 1.0f, 1e-5f) << i;
    }
    // Skipped cases count as neither hits nor misses. The floors make the test fail if the random
    // ranges are changed so that too few cases of either kind remain.
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 50);
}

// ---- sphere against a triangle ---------------------------------------------------------------

TEST(SweepSphereTriangle, FaceHitAndStartOverlap) {
    const mTriangle tri = Ground();
    mSweepHit hit;
    int32_t code = 0;
    // Ground() lies in z = 0 and faces +z, so the sphere touches after 5 - 1 = 4. The code names
    // the feature that was hit.
    ASSERT_TRUE(SweepSphereTriangle(mSphere(mVector3(0, 0, 5), 1),
                                    Sweep(mVector3(0, 0, 5), mVector3(0, 0, -1), 10), tri, hit, code));
    ExpectHit(hit, mVector3(0, 0, 1), mVector3(0, 0, 0), mVector3(0, 0, 1), 4, false);
    EXPECT_EQ(code, mTriangle::TP_ONTRI);
    ASSERT_TRUE(SweepSphereTriangle(mSphere(mVector3(0, 0, 0.5f), 1),
                                    Sweep(mVector3(0, 0, 0.5f), mVector3(0, 0, -1), 10), tri, hit, code));
    // The centre is 0.5 above the plane, less than the radius, so the hit is at t = 0 and the
    // position stays at the start.
    ExpectHit(hit, mVector3(0, 0, 0.5f), mVector3(0, 0, 0), mVector3(0, 0, 1), 0, true);
    EXPECT_EQ(code, mTriangle::TP_ONTRI);
}

TEST(SweepSphereTriangle, EdgesAndVerticesFollowTheMask) {
    const mSegment downAtEdge = Sweep(mVector3(0, -5.5f, 5), mVector3(0, 0, -1), 10);
    const mSphere atEdge(mVector3(0, -5.5f, 5), 1);
    mSweepHit hit;
    int32_t code = 0;
    ASSERT_TRUE(SweepSphereTriangle(atEdge, downAtEdge, Ground(), hit, code));
    // The centre comes down 0.5 outside edge 0-1. At contact its height is sqrt(1 - 0.25), about
    // 0.866, so t is about 4.134 and the normal leans outwards over the edge.
    const float lift = std::sqrt(0.75f);
    ExpectHit(hit, mVector3(0, -5.5f, lift), mVector3(0, -5, 0), mVector3(0, -0.5f, lift), 5 - lift, false);
    EXPECT_EQ(code, mTriangle::TP_EDGE01);
    // Clearing bit 0 takes edge 0-1 out of the test. Nothing else can catch the sphere here, since
    // the face is missed and the nearest vertices are 5 away along x.
    EXPECT_FALSE(SweepSphereTriangle(atEdge, downAtEdge, Ground(mTriangle::MASK_ALL & ~1u), hit, code));

    // Beyond vertex 0: face and edges miss; only bit 3 set still tests the vertex.
    const mSphere atVertex(mVector3(-5.5f, -5.5f, 5), 1);
    const mSegment downAtVertex = Sweep(mVector3(-5.5f, -5.5f, 5), mVector3(0, 0, -1), 10);
    for (uint32_t mask : {mTriangle::MASK_ALL, 8u}) {
        // Reset for each mask, so a code left by the previous pass can't satisfy the check.
        code = 0;
        ASSERT_TRUE(SweepSphereTriangle(atVertex, downAtVertex, Ground(mask), hit, code)) << mask;
        // Offsets of 0.5 in x and y put the centre sqrt(0.5) from the vertex in plan, which leaves
        // a height of sqrt(1 - 0.5), about 0.707.
        const float up = std::sqrt(0.5f);
        ExpectHit(hit, mVector3(-5.5f, -5.5f, up), mVector3(-5, -5, 0), mVector3(-0.5f, -0.5f, up), 5 - up,
                  false);
        EXPECT_EQ(code, mTriangle::TP_POINT0);
    }
    EXPECT_FALSE(SweepSphereTriangle(atVertex, downAtVertex, Ground(0u), hit, code));
    EXPECT_FALSE(SweepSphereTriangle(atVertex, downAtVertex, Ground(16u), hit, code));  // vertex 1 only
}

TEST(SweepSphereTriangle, AVertexMetBeforeAFarEdgeWins) {
    // Sliding in low over vertex 0 towards edge 1-2: the vertex stops the sphere long before
    // the far edge would.
    const mVector3 from(-8, -8, 0.5f);
    const mSphere sphere(from, 1);
    mSweepHit hit;
    int32_t code = 0;
    // The slight downward slope matters: a sweep parallel to the plane is rejected before any
    // feature is tested.
    ASSERT_TRUE(SweepSphereTriangle(sphere, Sweep(from, mVector3(1, 1, -0.001f), 20), Ground(), hit, code));
    EXPECT_EQ(code, mTriangle::TP_POINT0);
    // In plan the vertex is 3 * sqrt(2) away, and at height 0.5 the sphere reaches sqrt(0.75)
    // ahead, so t is about 3.377. The slope lowers the centre by about 0.0024 on the way and
    // shifts contact by about 0.0014, hence the wider tolerance.
    EXPECT_NEAR(hit.m_fT, 3.0f * std::sqrt(2.0f) - std::sqrt(0.75f), 2e-3f);
    EXPECT_NEAR(mVector3::Distance(hit.m_position, mVector3(-5, -5, 0)), 1.0f, 1e-4f);
    // Zero tolerance: the point has to be the vertex itself, not a value computed close to it.
    EXPECT_TRUE(mNear3(hit.m_point, mVector3(-5, -5, 0), 0.0f));
}

TEST(SweepSphereTriangle, RejectionsBeforeAnyFeature) {
    const mTriangle tri = Ground();
    mSweepHit hit;
    // An arbitrary start value that shows whether a rejection writes to code. It is checked once
    // at the end, which covers all the calls between.
    int32_t code = 77;
    // Parallel to the plane, grazing edge 0-1 on the way.
    EXPECT_FALSE(SweepSphereTriangle(mSphere(mVector3(0, -10, 0.5f), 1),
                                     Sweep(mVector3(0, -10, 0.5f), mVector3(0, 1, 0), 20), tri, hit, code));
    // From behind, out of reach, moving away.
    EXPECT_FALSE(SweepSphereTriangle(mSphere(mVector3(0, 0, -5), 1),
                                     Sweep(mVector3(0, 0, -5), mVector3(0, 0, 1), 10), tri, hit, code));
    // Contact would need a travel of 4, and the sweep is 3.9 long.
    EXPECT_FALSE(SweepSphereTriangle(mSphere(mVector3(0, 0, 5), 1),
                                     Sweep(mVector3(0, 0, 5), mVector3(0, 0, -1), 3.9f), tri, hit, code));
    EXPECT_FALSE(SweepSphereTriangle(mSphere(mVector3(0, 0, 5), 1),
                                     Sweep(mVector3(0, 0, 5), mVector3(0, 0, 1), 10), tri, hit, code));
    // Touching the plane over an edge that the mask leaves out: false at once.
    EXPECT_FALSE(SweepSphereTriangle(mSphere(mVector3(0, -5.3f, 0.5f), 1),
                                     Sweep(mVector3(0, -5.3f, 0.5f), mVector3(0, 0, -1), 10),
                                     Ground(mTriangle::MASK_ALL & ~1u), hit, code));
    // A caller can therefore keep one record across many triangles, and a rejected one leaves the
    // earlier result in place.
    EXPECT_EQ(code, 77);
    EXPECT_EQ(hit.m_fT, 0.0f);  // the record is untouched
}

TEST(SweepSphereTriangle, ASphereRestingOnATiltedFaceIsStoppedByIt) {
    // A walker's foot settled on a gently tilted ground face away from the origin, its plane
    // distance at the edge of the start-overlap band: the step down must meet the face at once,
    // whichever way the distances round, and never pass through it.
    mTriangle tri(mVector3(-4, 5, -0.1469f), mVector3(-3, 6, -0.0277f), mVector3(-4, 6, -0.0330f),
                  mTriangle::MASK_ALL);
    tri.SetPlane();
    const mVector3& n = tri.m_plane.GetNormal();
    const float r = 0.3f;
    std::mt19937 rng(64);
    // The band straddles 1e-5 and is only 2e-7 wide. Floats between 4 and 8 are about 4.8e-7
    // apart, so rounding in the y coordinates alone can push a centre to either side of that
    // distance.
    std::uniform_real_distribution<float> unit(0.05f, 0.9f), band(0.99e-5f, 1.01e-5f);
    const mVector3 down(0, 0, -1);
    for (int i = 0; i < 4000; ++i) {
        float a = unit(rng), b = unit(rng);
        // Together with the lower bound of 0.05 on a and b, this keeps all three weights at 0.05
        // or more, up to rounding, so the face and not an edge should answer.
        if (a + b > 0.95f) continue;
        mVector3 e1, e2, p = tri.m_verts[0];
        e1.Sub(tri.m_verts[1], tri.m_verts[0]);
        e2.Sub(tri.m_verts[2], tri.m_verts[0]);
        p.AddScaled(e1, a);
        p.AddScaled(e2, b);
        mVector3 c;
        // Places the centre above p along the normal, one radius plus a tiny gap from the plane.
        c.SetAddScaled(p, n, r + band(rng));
        mSweepHit hit;
        int32_t code = 0;
        ASSERT_TRUE(SweepSphereTriangle(mSphere(c, r), Sweep(c, down, 0.011f), tri, hit, code)) << i;
        EXPECT_EQ(code, mTriangle::TP_ONTRI) << i;
        // Accepts both outcomes: 0 when the start counts as an overlap, or the travel that closes
        // the gap, about 1e-5 on this gentle tilt.
        EXPECT_LE(hit.m_fT, 2e-5f) << i;
    }
}

// The exact distance from p to the triangle: its projection when inside, else the nearest
// edge. (GetClosestPoint clamps barycentric weights, which is not the nearest point beside
// an obtuse corner.)
float DistanceToTriangle(const mTriangle& tri, const mVector3& p) {
    float w0, w1, w2;
    // The inside case reads m_plane, so SetPlane must have run on the triangle. If GetBarycentric
    // fails on a degenerate triangle, the edges below still give a distance.
    if (tri.GetBarycentric(p, w0, w1, w2) && w0 >= 0 && w1 >= 0 && w2 >= 0)
        return std::fabs(tri.m_plane.GetDistance(p));
    float best = 1e30f;
    for (int i = 0; i < 3; ++i) {
        mVector3 q;
        // The return value is ignored on purpose of the minimum: when the projection falls off the
        // edge, q is the nearer end point, which is the right candidate.
        ClosestPointOnSegment(tri.m_verts[i], tri.m_verts[(i + 1) % 3], p, q);
        best = std::min(best, mVector3::Distance(p, q));
    }
    return best;
}

TEST(SweepSphereTriangle, RandomSweepsFindTheFirstTouch) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-4.0f, 4.0f), radius(0.2f, 1.5f);
    int hits = 0, misses = 0;
    for (int i = 0; i < 1500; ++i) {
        // Scaling z by 0.3 keeps the corners within 1.2 of z = 0, while the sweeps run from z
        // between 2 and 6 down to z = -4 and so cross the triangle's height range.
        mTriangle tri(mVector3(coord(rng), coord(rng), coord(rng) * 0.3f),
                      mVector3(coord(rng), coord(rng), coord(rng) * 0.3f),
                      mVector3(coord(rng), coord(rng), coord(rng) * 0.3f), mTriangle::MASK_ALL);
        tri.SetPlane();
        const mVector3 from(coord(rng), coord(rng), 4 + coord(rng) * 0.5f), to(coord(rng), coord(rng), -4);
        const mSphere sphere(from, radius(rng));
        const mSegment sweep(from, to);
        // The triangle is one-sided and its winding is random, so triangles facing away from the
        // start are dropped here. The -0.01 limit also drops sweeps almost parallel to the plane.
        if (tri.m_plane.GetDistance(from) < 0 || sweep.m_direction.Dot(tri.m_plane.GetNormal()) > -0.01f ||
            DistanceToTriangle(tri, from) <= sphere.GetRadius())
            continue;  // outside the test's domain: behind, not approaching, or overlapping already
        mSweepHit hit;
        int32_t code;
        // Sampled first time the centre comes within the radius.
        float sampled = -1;
        for (int k = 0; k <= 2000 && sampled < 0; ++k) {
            const float s = sweep.m_fLength * k / 2000.0f;
            mVector3 c;
            c.SetAddScaled(from, sweep.m_direction, s);
            if (DistanceToTriangle(tri, c) <= sphere.GetRadius()) sampled = s;
        }
        const bool found = SweepSphereTriangle(sphere, sweep, tri, hit, code);
        const float step = sweep.m_fLength / 2000.0f;
        if (sampled < 0) {
            // As with the box, only a contact within the last step may go unseen by the samples.
            EXPECT_FALSE(found && hit.m_fT < sweep.m_fLength - step) << i << " t " << hit.m_fT;
            ++misses;
            continue;
        }
        ASSERT_TRUE(found) << i;
        ++hits;
        EXPECT_FALSE(hit.m_bOverlapping);
        EXPECT_NEAR(hit.m_fT, sampled, step + 1e-3f) << i << " code " << code;
        EXPECT_NEAR(DistanceToTriangle(tri, hit.m_position), sphere.GetRadius(), 1e-3f) << i;
        // The point must lie one radius from the centre as well, which ties it to the feature that
        // was touched and not just to the triangle's plane.
        EXPECT_NEAR(mVector3::Distance(hit.m_position, hit.m_point), sphere.GetRadius(), 1e-3f) << i;
        EXPECT_NEAR(hit.m_normal.Length(), 1.0f, 1e-5f);
    }
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 50);
}

// ---- sphere overlaps -------------------------------------------------------------------------

TEST(OverlapSphere, DepthNormalAndPoint) {
    mSweepHit hit;
    // Centres 1.5 apart with radii summing to 2 give a depth of 0.5, returned in m_fT.
    ASSERT_TRUE(OverlapSphereSphere(mSphere(mVector3(1.5f, 0, 0), 1), mSphere(mVector3(0, 0, 0), 1), hit));
    ExpectHit(hit, mVector3(1.5f, 0, 0), mVector3(1, 0, 0), mVector3(1, 0, 0), 0.5f, true);
    // Exact touching, with depth 0, is no overlap here, whereas SweepSphereSphere accepts it when
    // the sphere moves in.
    EXPECT_FALSE(OverlapSphereSphere(mSphere(mVector3(2, 0, 0), 1), mSphere(mVector3(0, 0, 0), 1), hit));

    const mCapsule capsule(mVector3(-2, 0, 0), mVector3(2, 0, 0), 0.5f);
    ASSERT_TRUE(OverlapSphereCapsule(mSphere(mVector3(1, 0, 1), 1), capsule, hit));
    // The depth is 1 + 0.5 - 1 = 0.5, measured from the axis, and the point is again on the axis.
    ExpectHit(hit, mVector3(1, 0, 1), mVector3(1, 0, 0), mVector3(0, 0, 1), 0.5f, true);
    ASSERT_TRUE(OverlapSphereCapsule(mSphere(mVector3(3, 0, 0), 1), capsule, hit));  // beyond the end cap
    EXPECT_NEAR(hit.m_fT, 0.5f, 1e-6f);
    EXPECT_FALSE(OverlapSphereCapsule(mSphere(mVector3(0, 0, 1.5f), 1), capsule, hit));

    int32_t code = 0;
    // The centre is 0.2 outside edge 0-1 and 0.3 above the plane, about 0.361 from the edge, so
    // the depth is about 0.639.
    ASSERT_TRUE(OverlapSphereTriangle(mSphere(mVector3(0, -5.2f, 0.3f), 1), Ground(), hit, code));
    EXPECT_EQ(code, mTriangle::TP_EDGE01);
    EXPECT_TRUE(mNear3(hit.m_point, mVector3(0, -5, 0), 1e-6f));
    EXPECT_NEAR(hit.m_fT, 1 - std::sqrt(0.04f + 0.09f), 1e-6f);
    // The mask applies to overlaps too: without bit 0 the same sphere gets no contact from the
    // edge.
    EXPECT_FALSE(OverlapSphereTriangle(mSphere(mVector3(0, -5.2f, 0.3f), 1),
                                       Ground(mTriangle::MASK_ALL & ~1u), hit, code));
    EXPECT_FALSE(OverlapSphereTriangle(mSphere(mVector3(0, 0, -0.3f), 1), Ground(), hit, code));  // behind
    EXPECT_FALSE(OverlapSphereTriangle(mSphere(mVector3(0, 0, 1), 1), Ground(), hit, code));      // touching
}

}  // namespace
