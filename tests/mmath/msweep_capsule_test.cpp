// Swept and overlap tests of a capsule against segments, triangles, spheres, capsules and boxes.
#include <algorithm>
#include <random>

#include "mmath/mclosest.h"
#include "mmath/msweeptest.h"
#include "msweeptestkit.h"
#include "mtestutil.h"

namespace {

// A sweep follows the capsule's end A, so it has to start at m_a; end B travels along at a fixed
// offset.
mSegment Down(const mCapsule& capsule, float length = 10) {
    return Sweep(capsule.m_a, mVector3(0, 0, -1), length);
}

// The contact point lies on the moved capsule's surface, the normal from it to the axis.
void ExpectTouching(const mCapsule& capsule, const mSweepHit& hit) {
    // hit.m_position is where A is at contact. Adding the offset from A to B gives the moved B,
    // and q becomes the axis point nearest to the contact.
    mVector3 b, q, n;
    b.Sub(capsule.m_b, capsule.m_a);
    b += hit.m_position;
    ClosestPointOnSegment(hit.m_position, b, hit.m_point, q);
    EXPECT_NEAR(mVector3::Distance(q, hit.m_point), capsule.m_fRadius, 1e-4f);
    n.Sub(q, hit.m_point);
    n.Normalize();
    EXPECT_TRUE(mNear3(hit.m_normal, n, 1e-4f));
}

// ---- capsule against a segment ---------------------------------------------------------------

TEST(SweepCapsuleSegment, ApproachingSideContactIsAnswered) {
    // Lying along x, falling onto a segment along y: the side lands on the segment's middle.
    const mCapsule capsule(mVector3(-1, 0, 5), mVector3(1, 0, 5), 0.5f);
    mSweepHit hit;
    ASSERT_TRUE(SweepCapsuleSegment(capsule, Down(capsule), mVector3(0, -5, 0), mVector3(0, 5, 0), hit));
    // The axis starts at height 5 and stops one radius above the segment, so the distance is 5 -
    // 0.5 = 4.5. The position reported is that of A, not of the axis point above the contact.
    ExpectHit(hit, mVector3(-1, 0, 0.5f), mVector3(0, 0, 0), mVector3(0, 0, 1), 4.5f, false);
    // Parallel to the segment and offset sideways: the side meets it off the axis's plane. The
    // end spheres find it first (they touch at the same t; B's record on the tie).
    const mCapsule beside(mVector3(-1, -5.3f, 3), mVector3(1, -5.3f, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleSegment(beside, Down(beside), mVector3(-5, -5, 0), mVector3(5, -5, 0), hit));
    // The sideways offset is 0.3 and the radius 0.5, so the axis stops at height 0.4: sqrt(0.25 -
    // 0.09). That gives 3 - 0.4 = 2.6, and the normal is (0, -0.3, 0.4) / 0.5. Several later tests
    // reuse these proportions.
    ExpectHit(hit, mVector3(-1, -5.3f, 0.4f), mVector3(1, -5, 0), mVector3(0, -0.6f, 0.8f), 2.6f, false);
    // A shorter parallel segment within the capsule's length: only the side can meet it.
    ASSERT_TRUE(
        SweepCapsuleSegment(beside, Down(beside), mVector3(-0.5f, -5, 0), mVector3(0.5f, -5, 0), hit));
    // The whole short segment touches at once; the expected contact is its first end.
    ExpectHit(hit, mVector3(-1, -5.3f, 0.4f), mVector3(-0.5f, -5, 0), mVector3(0, -0.6f, 0.8f), 2.6f, false);
    // Contact would come at 4.5, so a sweep of 4.4 ends just short of it.
    EXPECT_FALSE(
        SweepCapsuleSegment(capsule, Down(capsule, 4.4f), mVector3(0, -5, 0), mVector3(0, 5, 0), hit));
    // The capsule reaches x = 1 + 0.5 = 1.5 at most, well short of x = 3.
    EXPECT_FALSE(SweepCapsuleSegment(capsule, Down(capsule), mVector3(3, -5, 0), mVector3(3, 5, 0), hit));
    // A segment of zero length is never hit, even though the capsule passes right over it.
    EXPECT_FALSE(SweepCapsuleSegment(capsule, Down(capsule), mVector3(0, 0, 0), mVector3(0, 0, 0), hit));
}

TEST(SweepCapsuleSegment, AlongTheAxisTheLeadingEndSphereMeetsIt) {
    // Upright and falling: the side never leads, the lower end sphere does, whichever end it is.
    const mCapsule upright(mVector3(0, 0, 2), mVector3(0, 0, 4), 0.5f),
        flipped(mVector3(0, 0, 4), mVector3(0, 0, 2), 0.5f);
    mSweepHit hit;
    ASSERT_TRUE(SweepCapsuleSegment(upright, Down(upright), mVector3(-5, 0, 0), mVector3(5, 0, 0), hit));
    ExpectHit(hit, mVector3(0, 0, 0.5f), mVector3(0, 0, 0), mVector3(0, 0, 1), 1.5f, false);
    ASSERT_TRUE(SweepCapsuleSegment(flipped, Down(flipped), mVector3(-5, 0, 0), mVector3(5, 0, 0), hit));
    // Same contact and distance as above, but here B is the lower end, so A stops 2 higher, at
    // 2.5.
    ExpectHit(hit, mVector3(0, 0, 2.5f), mVector3(0, 0, 0), mVector3(0, 0, 1), 1.5f, false);
}

// ---- capsule against a triangle ----------------------------------------------------------------

TEST(SweepCapsuleTriangle, FaceUnderTheLowerEnd) {
    const mCapsule upright(mVector3(0, 0, 3), mVector3(0, 0, 5), 0.5f);
    mSweepHit hit;
    int32_t code = 0;
    ASSERT_TRUE(SweepCapsuleTriangle(upright, Down(upright), Ground(), hit, code));
    // The Ground() triangle lies in the plane z = 0 facing up. The expected contacts in these
    // tests place edge 0-1 at y = -5 and vertex 2 at (0, 5, 0), with edge 1-2 crossing y = 0 at x
    // = 2.5.
    ExpectHit(hit, mVector3(0, 0, 0.5f), mVector3(0, 0, 0), mVector3(0, 0, 1), 2.5f, false);
    EXPECT_EQ(code, mTriangle::TP_ONTRI);
    const mCapsule tilted(mVector3(0, 0, 5), mVector3(1, 1, 3), 0.5f);  // B leads
    ASSERT_TRUE(SweepCapsuleTriangle(tilted, Down(tilted), Ground(), hit, code));
    // B starts at height 3 and touches after 2.5. The contact lies under B, while the position
    // still belongs to A: 5 - 2.5 = 2.5.
    ExpectHit(hit, mVector3(0, 0, 2.5f), mVector3(1, 1, 0), mVector3(0, 0, 1), 2.5f, false);
}

TEST(SweepCapsuleTriangle, LyingFlatItLandsAlongALine) {
    mSweepHit hit;
    int32_t code = 0;
    // Longer than the triangle is wide: edge 0-1 runs parallel, so edge 1-2 is the first crossed.
    const mCapsule wide(mVector3(-8, 0, 3), mVector3(8, 0, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(wide, Down(wide), Ground(), hit, code));
    // A flat capsule touches along a line, and one point of it has to be chosen. Here it is where
    // that line crosses edge 1-2; the code remains TP_ONTRI because it is still a face contact.
    ExpectHit(hit, mVector3(-8, 0, 0.5f), mVector3(2.5f, 0, 0), mVector3(0, 0, 1), 2.5f, false);
    EXPECT_EQ(code, mTriangle::TP_ONTRI);
    // Inside the triangle: no edge crossed, the line's first end.
    const mCapsule narrow(mVector3(-1, 0, 3), mVector3(1, 0, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(narrow, Down(narrow), Ground(), hit, code));
    ExpectHit(hit, mVector3(-1, 0, 0.5f), mVector3(-1, 0, 0), mVector3(0, 0, 1), 2.5f, false);
    // Half over the edge 1-2: crossing it.
    const mCapsule half(mVector3(2, 0, 3), mVector3(4, 0, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(half, Down(half), Ground(), hit, code));
    // The spot under A, at x = 2, is inside the triangle, yet the crossing at 2.5 is preferred
    // over it.
    ExpectHit(hit, mVector3(2, 0, 0.5f), mVector3(2.5f, 0, 0), mVector3(0, 0, 1), 2.5f, false);
}

TEST(SweepCapsuleTriangle, EdgeAndVertexContactsStopTheCapsule) {
    mSweepHit hit;
    int32_t code = 0;
    // Beside edge 0-1, lying parallel to it: the face misses, the edge catches the side.
    const mCapsule beside(mVector3(-1, -5.3f, 3), mVector3(1, -5.3f, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(beside, Down(beside), Ground(), hit, code));
    // The same numbers as the bare segment sweep, since edge 0-1 takes the place of that segment.
    ExpectHit(hit, mVector3(-1, -5.3f, 0.4f), mVector3(1, -5, 0), mVector3(0, -0.6f, 0.8f), 2.6f, false);
    EXPECT_EQ(code, mTriangle::TP_EDGE01);
    // Tilted across edge 1-2, the low end outside: the side lands on the edge before the
    // high end reaches the face.
    const mCapsule across(mVector3(4, 0, 1), mVector3(1, 0, 4), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(across, Down(across), Ground(), hit, code));
    EXPECT_EQ(code, mTriangle::TP_EDGE12);
    // The exact contact has no simple value here, so only its geometry and the bounds below are
    // checked.
    ExpectTouching(across, hit);
    // The low end's sphere reaches the plane after 1 - 0.5 = 0.5, but outside the triangle. The
    // axis stands 2.5 above the edge at x = 2.5, so the side must touch before the capsule has
    // fallen 2.5.
    EXPECT_GT(hit.m_fT, 0.5f);
    EXPECT_LT(hit.m_fT, 2.5f);
    // Over vertex 2 from beyond it.
    const mCapsule beyond(mVector3(-1, 5.3f, 3), mVector3(1, 5.3f, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(beyond, Down(beyond), Ground(), hit, code));
    ExpectHit(hit, mVector3(-1, 5.3f, 0.4f), mVector3(0, 5, 0), mVector3(0, 0.6f, 0.8f), 2.6f, false);
    EXPECT_EQ(code, mTriangle::TP_POINT2);
    // Bit 32 enables vertex 2. With it cleared nothing else can stop this capsule, as it lies
    // wholly beyond the triangle.
    EXPECT_FALSE(SweepCapsuleTriangle(beyond, Down(beyond), Ground(mTriangle::MASK_ALL & ~32u), hit, code));
}

TEST(SweepCapsuleTriangle, StartOverlapAndTheMask) {
    mSweepHit hit;
    int32_t code = 0;
    const mCapsule standing(mVector3(0, 0, 0.3f), mVector3(0, 0, 2), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(standing, Down(standing), Ground(), hit, code));
    // A is 0.3 above the plane, less than the radius, so the sweep answers at once: distance 0,
    // the start position, and the overlap flag set.
    ExpectHit(hit, mVector3(0, 0, 0.3f), mVector3(0, 0, 0), mVector3(0, 0, 1), 0, true);
    EXPECT_EQ(code, mTriangle::TP_ONTRI);
    // An end within the radius of the plane over edge 0-1: an overlap, or false at once
    // when the mask leaves the edge out (the face and vertices are not looked at).
    const mCapsule overEdge(mVector3(0, -5.3f, 0.3f), mVector3(0, -5.3f, 2), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(overEdge, Down(overEdge), Ground(), hit, code));
    // From the contact (0, -5, 0) to A is (0, -0.3, 0.3), which normalizes to equal parts. Its
    // length is about 0.42, within the radius of 0.5.
    const float half = 1 / std::sqrt(2.0f);
    ExpectHit(hit, mVector3(0, -5.3f, 0.3f), mVector3(0, -5, 0), mVector3(0, -half, half), 0, true);
    EXPECT_EQ(code, mTriangle::TP_EDGE01);
    // An arbitrary marker that shows a rejected sweep leaves code unwritten.
    code = 77;
    EXPECT_FALSE(
        SweepCapsuleTriangle(overEdge, Down(overEdge), Ground(mTriangle::MASK_ALL & ~1u), hit, code));
    EXPECT_EQ(code, 77);
    // Both ends equally near (lying flat over the edge): the edge nearer its own end wins.
    const mCapsule flat(mVector3(-1, -5.2f, 0.3f), mVector3(1, -5.3f, 0.3f), 0.5f);
    ASSERT_TRUE(SweepCapsuleTriangle(flat, Down(flat), Ground(), hit, code));
    EXPECT_EQ(code, mTriangle::TP_EDGE01);
    // A is 0.2 outside the edge and B 0.3, so the contact is the edge point beside A.
    EXPECT_TRUE(mNear3(hit.m_point, mVector3(-1, -5, 0), 1e-5f));
}

TEST(SweepCapsuleTriangle, RejectionsBeforeAnyFeature) {
    mSweepHit hit;
    int32_t code = 0;
    const mCapsule lying(mVector3(-1, -8, 0.3f), mVector3(1, -8, 0.3f), 0.5f);
    // The motion is parallel to the plane, so the capsule does not approach it. The answer is
    // false even though the path leads over the triangle at a height below the radius.
    EXPECT_FALSE(SweepCapsuleTriangle(lying, Sweep(lying.m_a, mVector3(0, 1, 0), 20), Ground(), hit, code));
    const mCapsule below(mVector3(0, 0, -3), mVector3(0, 0, -1), 0.5f);
    // Both ends start behind the plane and move up through it; the triangle can be hit only from
    // its front.
    EXPECT_FALSE(SweepCapsuleTriangle(below, Sweep(below.m_a, mVector3(0, 0, 1), 10), Ground(), hit, code));
    const mCapsule high(mVector3(0, 0, 11), mVector3(0, 0, 12), 0.5f);
    // The lowest point starts at 11 - 0.5 = 10.5, and the default sweep covers 10.
    EXPECT_FALSE(SweepCapsuleTriangle(high, Down(high), Ground(), hit, code));
}

// ---- capsule against a sphere and a capsule ------------------------------------------------------

TEST(SweepCapsuleSphere, ContactAndStartOverlap) {
    const mCapsule capsule(mVector3(-1, 0, 5), mVector3(1, 0, 5), 0.5f);
    const mSphere sphere(mVector3(0, 0, 0), 1.0f);
    mSweepHit hit;
    ASSERT_TRUE(SweepCapsuleSphere(capsule, Down(capsule), sphere, hit));
    // The axis stops at the sum of the radii, 1.5, above the centre: 5 - 1.5 = 3.5. The contact is
    // on the sphere's surface.
    ExpectHit(hit, mVector3(-1, 0, 1.5f), mVector3(0, 0, 1), mVector3(0, 0, 1), 3.5f, false);
    // Onto the end cap.
    const mCapsule sideways(mVector3(5, 0, 0), mVector3(7, 0, 0), 0.5f);
    ASSERT_TRUE(SweepCapsuleSphere(sideways, Sweep(sideways.m_a, mVector3(-1, 0, 0), 10), sphere, hit));
    ExpectHit(hit, mVector3(1.5f, 0, 0), mVector3(1, 0, 0), mVector3(1, 0, 0), 3.5f, false);
    EXPECT_FALSE(SweepCapsuleSphere(capsule, Down(capsule, 3.4f), sphere, hit));
    // The centre within the grown capsule: an overlap at A whatever the motion.
    const mCapsule near(mVector3(-1, 0, 1.2f), mVector3(1, 0, 1.2f), 0.5f);
    // The directions include one that leads straight away from the sphere; an overlap at the start
    // must be reported all the same.
    for (const mVector3& dir : {mVector3(0, 0, 1), mVector3(0, 0, -1), mVector3(1, 0, 0)}) {
        ASSERT_TRUE(SweepCapsuleSphere(near, Sweep(near.m_a, dir, 10), sphere, hit));
        // For a start overlap the contact is on the capsule's surface, 1.2 - 0.5 = 0.7, not on the
        // sphere's top at 1.
        ExpectHit(hit, near.m_a, mVector3(0, 0, 0.7f), mVector3(0, 0, 1), 0, true);
    }
}

TEST(SweepCapsuleCapsule, CrossedCapsulesMeetSideToSide) {
    const mCapsule moving(mVector3(-2, 0, 5), mVector3(2, 0, 5), 0.5f);
    const mCapsule crossed(mVector3(0, -2, 0), mVector3(0, 2, 0), 0.5f);
    mSweepHit hit;
    ASSERT_TRUE(SweepCapsuleCapsule(moving, Down(moving), crossed, hit));
    // The axes stop 0.5 + 0.5 = 1 apart, so the capsule travels 4 and the contact lies on the
    // resting capsule's surface.
    ExpectHit(hit, mVector3(-2, 0, 1), mVector3(0, 0, 0.5f), mVector3(0, 0, 1), 4, false);
    EXPECT_FALSE(SweepCapsuleCapsule(moving, Down(moving, 3.9f), crossed, hit));
    // Onto the top of an upright capsule: its end point.
    const mCapsule upright(mVector3(0, 0, 0), mVector3(0, 0, 2), 0.5f);
    ASSERT_TRUE(SweepCapsuleCapsule(moving, Down(moving), upright, hit));
    // The upright capsule's top is at 2 + 0.5 = 2.5, and the moving axis stops another 0.5 above
    // it.
    ExpectHit(hit, mVector3(-2, 0, 3), mVector3(0, 0, 2.5f), mVector3(0, 0, 1), 2, false);
    // Overlapping at the start.
    const mCapsule close(mVector3(-2, 0, 0.8f), mVector3(2, 0, 0.8f), 0.5f);
    ASSERT_TRUE(SweepCapsuleCapsule(close, Down(close), crossed, hit));
    // Unlike in the sphere test, the contact here stays on the other capsule's surface at 0.5,
    // although the moving one already reaches down to 0.3.
    ExpectHit(hit, close.m_a, mVector3(0, 0, 0.5f), mVector3(0, 0, 1), 0, true);
}

TEST(OverlapCapsule, SphereCapsuleAndParallelCapsules) {
    mSweepHit hit;
    const mCapsule capsule(mVector3(0, 0, 0), mVector3(0, 0, 2), 1.0f);
    ASSERT_TRUE(OverlapCapsuleSphere(capsule, mSphere(mVector3(1.5f, 0, 1), 1.0f), hit));
    // In overlap tests the distance field holds the penetration depth: the radii sum to 2 and the
    // centre is 1.5 from the axis, which leaves 0.5. The normal points from the sphere towards the
    // capsule.
    ExpectHit(hit, capsule.m_a, mVector3(1, 0, 1), mVector3(-1, 0, 0), 0.5f, true);
    // At a distance of exactly 2 the surfaces only touch, which does not count as an overlap.
    EXPECT_FALSE(OverlapCapsuleSphere(capsule, mSphere(mVector3(2, 0, 1), 1.0f), hit));
    // Parallel: measured from B, the depth of the axis distance.
    const mCapsule beside(mVector3(1.5f, 0, 0), mVector3(1.5f, 0, 2), 1.0f);
    ASSERT_TRUE(OverlapCapsuleCapsule(capsule, beside, hit));
    // Parallel axes are equally near along their whole length, so the contact height is a
    // convention: z = 2, at end B. The point is on the other capsule's surface, 1.5 - 1 = 0.5.
    ExpectHit(hit, capsule.m_a, mVector3(0.5f, 0, 2), mVector3(-1, 0, 0), 0.5f, true);
    const mCapsule apart(mVector3(2, 0, 0), mVector3(2, 0, 2), 1.0f);
    EXPECT_FALSE(OverlapCapsuleCapsule(capsule, apart, hit));
    // Crossed above each other.
    const mCapsule over(mVector3(-3, 0, 3.5f), mVector3(3, 0, 3.5f), 1.0f);
    ASSERT_TRUE(OverlapCapsuleCapsule(over, mCapsule(mVector3(0, -3, 2), mVector3(0, 3, 2), 1.0f), hit));
    // The axes are 3.5 - 2 = 1.5 apart, so the depth is again 0.5, and the contact is the top of
    // the lower capsule.
    ExpectHit(hit, over.m_a, mVector3(0, 0, 3), mVector3(0, 0, 1), 0.5f, true);
}

TEST(OverlapCapsuleTriangle, NearerEndAndTheMask) {
    mSweepHit hit;
    int32_t code = 0;
    const mCapsule resting(mVector3(1, 1, 0.2f), mVector3(1, 1, 3), 0.5f);
    ASSERT_TRUE(OverlapCapsuleTriangle(resting, Ground(), hit, code));
    // The depth is the radius less the height of the nearer end: 0.5 - 0.2 = 0.3.
    ExpectHit(hit, resting.m_a, mVector3(1, 1, 0), mVector3(0, 0, 1), 0.3f, true);
    EXPECT_EQ(code, mTriangle::TP_ONTRI);
    const mCapsule overEdge(mVector3(0, -5.3f, 2), mVector3(0, -5.3f, 0.3f), 0.5f);  // B nearer
    ASSERT_TRUE(OverlapCapsuleTriangle(overEdge, Ground(), hit, code));
    EXPECT_EQ(code, mTriangle::TP_EDGE01);
    // B is 0.3 outside the edge and 0.3 above it, a distance of sqrt(0.18), about 0.424, which
    // leaves a depth of about 0.076.
    EXPECT_NEAR(hit.m_fT, 0.5f - std::sqrt(0.18f), 1e-6f);
    // With the bit for edge 0-1 cleared, no other feature may answer for it.
    EXPECT_FALSE(OverlapCapsuleTriangle(overEdge, Ground(mTriangle::MASK_ALL & ~1u), hit, code));
    // The nearer end is 0.6 above the plane, more than the radius.
    EXPECT_FALSE(
        OverlapCapsuleTriangle(mCapsule(mVector3(1, 1, 0.6f), mVector3(1, 1, 3), 0.5f), Ground(), hit, code));
    // A is only 0.2 from the plane but behind it, so the overlap test is one-sided like the sweep.
    EXPECT_FALSE(OverlapCapsuleTriangle(mCapsule(mVector3(1, 1, -0.2f), mVector3(1, 1, -3), 0.5f), Ground(),
                                        hit, code));
}

// ---- capsule against a box -------------------------------------------------------------------------

const mBox BOX(mVector3(-1, -1, -1), mVector3(1, 1, 1));

TEST(SweepCapsuleBox, FaceBeforeEdgesAndEdgesCatchTheSide) {
    mSweepHit hit;
    const mCapsule upright(mVector3(0.2f, 0.3f, 3), mVector3(0.2f, 0.3f, 5), 0.5f);
    ASSERT_TRUE(SweepCapsuleBox(upright, Down(upright), BOX, hit));
    // The top face is at 1 and the axis end stops 0.5 above it, so the distance is 3 - 1.5 = 1.5.
    ExpectHit(hit, mVector3(0.2f, 0.3f, 1.5f), mVector3(0.2f, 0.3f, 1), mVector3(0, 0, 1), 1.5f, false);
    // Lying along y just outside the x max face: the top edge catches the side.
    const mCapsule outside(mVector3(1.3f, -0.5f, 3), mVector3(1.3f, 0.5f, 3), 0.5f);
    ASSERT_TRUE(SweepCapsuleBox(outside, Down(outside), BOX, hit));
    // The axis is 0.3 outside the face x = 1, so it stops 0.4 above the edge at z = 1: height 1.4,
    // distance 1.6.
    ExpectHit(hit, mVector3(1.3f, -0.5f, 1.4f), mVector3(1, 0.5f, 1), mVector3(0.6f, 0, 0.8f), 1.6f, false);
    EXPECT_FALSE(SweepCapsuleBox(mCapsule(mVector3(1.6f, -0.5f, 3), mVector3(1.6f, 0.5f, 3), 0.5f),
                                 Down(outside), BOX, hit));
}

TEST(OverlapCapsuleBox, FaceContactFirst) {
    mSweepHit hit;
    const mCapsule resting(mVector3(0.2f, 0.3f, 1.2f), mVector3(0.2f, 0.3f, 3), 0.5f);
    ASSERT_TRUE(OverlapCapsuleBox(resting, BOX, hit));
    ExpectHit(hit, resting.m_a, mVector3(0.2f, 0.3f, 1), mVector3(0, 0, 1), 0.3f, true);
    // The lower end is 0.6 above the top face, out of reach of the radius.
    EXPECT_FALSE(OverlapCapsuleBox(mCapsule(mVector3(0, 0, 1.6f), mVector3(0, 0, 3), 0.5f), BOX, hit));
}

// ---- random sweeps against exact distances -------------------------------------------------------

// The nearest distance between segments p0-p1 and q0-q1, either of which may be a point.
float SegmentDistance(const mVector3& p0, const mVector3& p1, const mVector3& q0, const mVector3& q1) {
    // Finds parameters s and t of the nearest points p0 + s * d1 and q0 + t * d2 and measures
    // between them. For p from (-1, 0, 1) to (1, 0, 1) and q from (0, -1, 0) to (0, 1, 0), a = e =
    // 4, b = 0, c = -2 and f = 2, so s = 8 / 16 = 0.5, t = 2 / 4 = 0.5 and the distance is 1.
    mVector3 d1, d2, r;
    d1.Sub(p1, p0);
    d2.Sub(q1, q0);
    r.Sub(p0, q0);
    const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r), c = d1.Dot(r), b = d1.Dot(d2);
    float s = 0.0f, t = 0.0f;
    // Both segments are points: s and t stay 0. The length checks come first because the branches
    // below divide by a or e.
    if (a <= 1e-12f && e <= 1e-12f) {
    } else if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else if (e <= 1e-12f) {
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
        const float den = a * e - b * b;
        // den approaches zero for parallel segments, where many pairs are equally near; s = 0 is
        // as good a start as any, and t is then fitted to it.
        s = den > 1e-12f ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
        t = (b * s + f) / e;
        // When the best t falls outside the segment it is clamped, and s must be solved again for
        // that end, or the pair would no longer be the nearest.
        if (t < 0.0f || t > 1.0f) {
            t = std::clamp(t, 0.0f, 1.0f);
            s = std::clamp((t * b - c) / a, 0.0f, 1.0f);
        }
    }
    mVector3 x, y;
    x.SetAddScaled(p0, d1, s);
    y.SetAddScaled(q0, d2, t);
    return mVector3::Distance(x, y);
}

float PointTriangleDistance(const mTriangle& tri, const mVector3& p) {
    float w0, w1, w2;
    // If the point projects into the triangle, the distance to the plane is the answer. With a
    // negative weight, or when no weights can be computed, the nearest point is on an edge.
    if (tri.GetBarycentric(p, w0, w1, w2) && w0 >= 0 && w1 >= 0 && w2 >= 0)
        return std::fabs(tri.m_plane.GetDistance(p));
    // Larger than any distance here. The point is passed twice below, which SegmentDistance treats
    // as a segment of zero length.
    float best = 1e30f;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, SegmentDistance(p, p, tri.m_verts[i], tri.m_verts[(i + 1) % 3]));
    return best;
}

// Exact while the axis does not pierce the triangle: an end against the triangle or an edge against the axis.
float AxisTriangleDistance(const mTriangle& tri, const mVector3& a, const mVector3& b) {
    // If the axis pierced the interior, the true distance would be 0 while the ends and edges
    // could all be far away, so callers have to stop at the first touch.
    float best = std::min(PointTriangleDistance(tri, a), PointTriangleDistance(tri, b));
    for (int i = 0; i < 3; ++i)
        best = std::min(best, SegmentDistance(a, b, tri.m_verts[i], tri.m_verts[(i + 1) % 3]));
    return best;
}

TEST(SweepCapsuleTriangle, RandomSweepsFindTheFirstTouch) {
    // A fixed seed repeats the same cases from run to run, so the index in a failure message
    // identifies one of them.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-4.0f, 4.0f), unit(-1.0f, 1.0f), radius(0.2f, 1.0f),
        len(0.5f, 3.0f);
    constexpr int STEPS = 1500;
    int hits = 0, misses = 0;
    for (int i = 0; i < 1500; ++i) {
        // The scaled z keeps the triangle within 1.2 of the plane z = 0, while A starts between 2
        // and 6 and heads for -4, so many sweeps pass through its height.
        mTriangle tri(mVector3(coord(rng), coord(rng), coord(rng) * 0.3f),
                      mVector3(coord(rng), coord(rng), coord(rng) * 0.3f),
                      mVector3(coord(rng), coord(rng), coord(rng) * 0.3f), mTriangle::MASK_ALL);
        // The plane has to be set up before the filter and the distance helpers below read it.
        tri.SetPlane();
        mVector3 axis(unit(rng), unit(rng), unit(rng)), b;
        axis.Normalize();
        const mVector3 a(coord(rng), coord(rng), 4 + coord(rng) * 0.5f), to(coord(rng), coord(rng), -4);
        b.SetAddScaled(a, axis, len(rng));
        const mCapsule capsule(a, b, radius(rng));
        const mSegment sweep(a, to);
        const mPlane& plane = tri.m_plane;
        // The sweep is one-sided and answers overlaps separately, so such starts are skipped. The
        // extra 1e-3 keeps out cases that rounding could turn either way.
        if (plane.GetDistance(a) < 0 || plane.GetDistance(b) < 0 ||
            sweep.m_direction.Dot(plane.GetNormal()) > -0.01f ||
            AxisTriangleDistance(tri, a, b) <= capsule.m_fRadius + 1e-3f)
            continue;  // outside the test's domain: behind, not approaching, or touching already
        // Negative means no touch found yet; it also ends the sampling loop at the first touch.
        float sampled = -1;
        for (int k = 0; k <= STEPS && sampled < 0; ++k) {
            const float s = sweep.m_fLength * k / STEPS;
            mVector3 ma, mb;
            ma.SetAddScaled(a, sweep.m_direction, s);
            mb.SetAddScaled(b, sweep.m_direction, s);
            // A step is about 0.01 at most and the smallest radius is 0.2, so a touch is noticed
            // before the axis can pierce the triangle, and the distance helper stays exact.
            if (AxisTriangleDistance(tri, ma, mb) <= capsule.m_fRadius) sampled = s;
        }
        mSweepHit hit;
        int32_t code = 0;
        const bool found = SweepCapsuleTriangle(capsule, sweep, tri, hit, code);
        const float step = sweep.m_fLength / STEPS;
        if (sampled < 0) {
            // A hit within the last step is tolerated, because rounding may let the two methods
            // disagree at the very end of the path.
            EXPECT_FALSE(found && hit.m_fT < sweep.m_fLength - step)
                << i << " t " << hit.m_fT << " code " << code;
            ++misses;
            continue;
        }
        // Stops the test here, since the checks below read fields that have meaning only after a
        // hit.
        ASSERT_TRUE(found) << i << " sampled " << sampled;
        ++hits;
        EXPECT_FALSE(hit.m_bOverlapping) << i;
        // The sample is the first one at or after the touch, so it can be late by up to one step.
        EXPECT_NEAR(hit.m_fT, sampled, step + 1e-3f) << i << " code " << code;
        mVector3 mb;
        mb.SetAddScaled(b, sweep.m_direction, hit.m_fT);
        // Independent of the sampling: at the reported position the axis must be exactly one
        // radius from the triangle.
        EXPECT_NEAR(AxisTriangleDistance(tri, hit.m_position, mb), capsule.m_fRadius, 1e-3f)
            << i << " code " << code;
        // The contact itself must lie on the triangle.
        EXPECT_NEAR(PointTriangleDistance(tri, hit.m_point), 0.0f, 1e-3f) << i << " code " << code;
    }
    // Guards against a change in the ranges or the filter that would skip nearly every case and
    // leave the test passing with nothing checked.
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 50);
}

TEST(SweepCapsuleCapsule, RandomSweepsFindTheFirstTouch) {
    std::mt19937 rng(3);
    // Lengths start at 0, so very short, almost spherical capsules are drawn too.
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f), unit(-1.0f, 1.0f), radius(0.2f, 1.0f),
        len(0.0f, 3.0f);
    constexpr int STEPS = 2000;
    int hits = 0, misses = 0;
    // Draws direction, length and radius from the shared generator, so the order of the calls
    // below decides which capsules appear.
    const auto randomCapsule = [&](const mVector3& a) {
        mVector3 axis(unit(rng), unit(rng), unit(rng)), b;
        axis.Normalize();
        b.SetAddScaled(a, axis, len(rng));
        return mCapsule(a, b, radius(rng));
    };
    for (int i = 0; i < 1500; ++i) {
        const mCapsule other = randomCapsule(mVector3(coord(rng), coord(rng), coord(rng)));
        // Starts between heights 3 and 9 and is swept down to -6, past the other capsule.
        const mCapsule moving = randomCapsule(mVector3(coord(rng) * 2, coord(rng) * 2, 6 + coord(rng)));
        const mSegment sweep(moving.m_a, mVector3(coord(rng), coord(rng), -6));
        // Two capsules touch when their axes are this far apart, so the whole test reduces to
        // distances between segments.
        const float reach = moving.m_fRadius + other.m_fRadius;
        // Leaves out starts that overlap or nearly do, so a found hit must not carry the overlap
        // flag.
        if (SegmentDistance(moving.m_a, moving.m_b, other.m_a, other.m_b) <= reach + 1e-3f) continue;
        float sampled = -1;
        for (int k = 0; k <= STEPS && sampled < 0; ++k) {
            const float s = sweep.m_fLength * k / STEPS;
            mVector3 ma, mb;
            ma.SetAddScaled(moving.m_a, sweep.m_direction, s);
            mb.SetAddScaled(moving.m_b, sweep.m_direction, s);
            // Stepping along the path gives an answer that does not use the sweep's own formulas.
            if (SegmentDistance(ma, mb, other.m_a, other.m_b) <= reach) sampled = s;
        }
        mSweepHit hit;
        const bool found = SweepCapsuleCapsule(moving, sweep, other, hit);
        const float step = sweep.m_fLength / STEPS;
        if (sampled < 0) {
            // A hit that the samples did not see is accepted only within the final step.
            EXPECT_FALSE(found && hit.m_fT < sweep.m_fLength - step) << i << " t " << hit.m_fT;
            ++misses;
            continue;
        }
        ASSERT_TRUE(found) << i << " sampled " << sampled;
        ++hits;
        EXPECT_FALSE(hit.m_bOverlapping) << i;
        EXPECT_NEAR(hit.m_fT, sampled, step + 1e-3f) << i;
        mVector3 mb;
        // Rebuilds the moved B from the reported position of A.
        mb.Sub(moving.m_b, moving.m_a);
        mb += hit.m_position;
        EXPECT_NEAR(SegmentDistance(hit.m_position, mb, other.m_a, other.m_b), reach, 1e-3f) << i;
        // Passing the contact twice measures it as a point; it must lie on the resting capsule's
        // surface, one radius from that capsule's axis.
        EXPECT_NEAR(SegmentDistance(hit.m_point, hit.m_point, other.m_a, other.m_b), other.m_fRadius, 1e-3f)
            << i;
    }
    // Both outcomes must occur often enough for the comparison to mean something.
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 50);
}

}  // namespace
