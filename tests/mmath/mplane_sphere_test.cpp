// Planes, spheres, rays, segments and capsules: construction, queries and transforms.
#include "mmath/mbox.h"
#include "mmath/mcapsule.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mtestutil.h"

namespace {

// Turns about all three axes and shifts along each, so a transform that drops or swaps a part
// gives a visibly different result.
mMatrix4 Placement() {
    mMatrix4 m;
    m.SetHeadingPitchRoll(40.0f, -15.0f, 70.0f);
    m.m_pos = mVector3(3, -7, 2);
    return m;
}

TEST(Plane, FromPointsDistanceAndClassify) {
    mPlane plane;
    // The normal is (second - first) x (third - first) = (1, 0, 0) x (1, 1, 0) = (0, 0, 1), so the
    // winding of the points decides which side counts as inside.
    plane.SetFromPoints(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(1, 1, 0));
    EXPECT_EQ(plane.GetNormal(), mVector3(0, 0, 1));
    EXPECT_EQ(plane.GetD(), 0.0f);
    EXPECT_EQ(plane.ClassifyPoint(mVector3(0, 0, 0)), mVolume::FULL);  // on the plane is inside

    plane.SetFromPoints(mVector3(0, 0, 2), mVector3(0, 1, 2), mVector3(1, 1, 2));  // wound the other way
    EXPECT_TRUE(mNear3(plane.GetNormal(), mVector3(0, 0, -1), 1e-6f));
    // D is the normal times a point on the plane: (0, 0, -1).(0, 0, 2) = -2. Distance is n.p - D,
    // so (5, 5, 0) gives 0 + 2 = 2, inside, and z = 2.5 gives -2.5 + 2 = -0.5, outside.
    EXPECT_FLOAT_EQ(plane.GetD(), -2.0f);
    EXPECT_FLOAT_EQ(plane.GetDistance(mVector3(5, 5, 0)), 2.0f);
    EXPECT_EQ(plane.ClassifyPoint(mVector3(5, 5, 0)), mVolume::FULL);
    EXPECT_EQ(plane.ClassifyPoint(mVector3(5, 5, 2.5f)), mVolume::NONE);
}

TEST(Plane, NormalSetterKeepsD) {
    mPlane plane(mVector3(1, 0, 0), 4.0f);
    plane.SetNormal(0, 1, 0);
    EXPECT_EQ(plane.GetD(), 4.0f);
    plane.SetD(-1.0f);
    EXPECT_EQ(plane.GetNormal(), mVector3(0, 1, 0));
    const mPlane copy = plane;
    EXPECT_EQ(copy.GetD(), -1.0f);
    // D is kept in the fourth lane of the same vector as the normal, so setting either one must
    // leave the other's lanes alone.
    EXPECT_EQ(copy.GetVector().w, -1.0f);
}

TEST(Plane, TransformKeepsSignedDistances) {
    mVector3 n(1, 2, -2);
    n.Normalize();
    const mPlane local(n, 1.5f);
    const mMatrix4 m = Placement();
    mPlane world, back;
    world.Transform(local, m);
    back.InverseTransform(world, m);
    const mVector3 points[] = {mVector3(0, 0, 0), mVector3(4, -1, 9), mVector3(-3, 3, 0.5f)};
    for (const mVector3& p : points) {
        mVector3 q;
        q.Transform(p, m);
        // A rigid placement keeps lengths, so a point and a plane moved together stay the same
        // distance apart. D has to change with the translation, while the normal only rotates.
        EXPECT_NEAR(world.GetDistance(q), local.GetDistance(p), 1e-4f);
    }
    EXPECT_TRUE(mNear3(back.GetNormal(), n, 1e-5f));
    EXPECT_NEAR(back.GetD(), 1.5f, 1e-4f);
}

TEST(Sphere, EmptinessAndContainment) {
    EXPECT_TRUE(mSphere().IsEmpty());
    mSphere s(mVector3(1, 1, 1), 2);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.GetRadiusSq(), 4.0f);
    EXPECT_EQ(s.ContainsPoint(mVector3(3, 1, 1)), mVolume::FULL);  // on the surface
    EXPECT_EQ(s.ContainsPoint(mVector3(3.01f, 1, 1)), mVolume::NONE);
    // Radius 0 already counts as empty, not just the -1 that SetEmpty stores. SetEmpty leaves the
    // centre where it was.
    s.SetRadius(0.0f);
    EXPECT_TRUE(s.IsEmpty());
    s.SetEmpty();
    EXPECT_EQ(s.GetRadius(), -1.0f);
    EXPECT_EQ(s.GetCenter(), mVector3(1, 1, 1));
}

TEST(Sphere, ClassifySpheres) {
    const mSphere s(mVector3(0, 0, 0), 5);
    // With centre distance d and other radius r, the other sphere is inside when d + r <= 5 and
    // its radius is the smaller, and outside when d > 5 + r. So d = 4, r = 1 is FULL, d = 6, r = 1
    // still PARTIAL and d = 6.1 NONE. An empty sphere is outside whatever its centre.
    struct {
        mSphere other;
        mVolume want;
    } cases[] = {
        {mSphere(mVector3(1, 0, 0), 1), mVolume::FULL},
        {mSphere(mVector3(4, 0, 0), 1), mVolume::FULL},  // touching from inside
        {mSphere(mVector3(5, 0, 0), 1), mVolume::PARTIAL},
        {mSphere(mVector3(6, 0, 0), 1), mVolume::PARTIAL},  // touching from outside
        {mSphere(mVector3(6.1f, 0, 0), 1), mVolume::NONE},
        {mSphere(mVector3(0, 0, 0), 7), mVolume::PARTIAL},  // this inside the other
        {mSphere(mVector3(0, 0, 0), 5), mVolume::PARTIAL},  // equal radii are never inside
        {mSphere(), mVolume::NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(s.Classify(c.other), c.want) << c.other.GetCenter().x;
}

TEST(Sphere, MergeGivesTheSmallestSphereAboutBoth) {
    mSphere a(mVector3(0, 0, 0), 1);
    a.Merge(mSphere(mVector3(10, 0, 0), 1));
    // The far sides lie 1 + 10 + 1 = 12 apart, which gives radius 6 with the centre halfway.
    EXPECT_FLOAT_EQ(a.GetRadius(), 6.0f);
    EXPECT_TRUE(mNear3(a.GetCenter(), mVector3(5, 0, 0), 1e-6f));

    // An empty side adds nothing, and a sphere that holds the other comes back unchanged. In the
    // last case the two span y from -2 to 8, so the centre is at 3 and the radius is 5, nearer the
    // larger sphere.
    struct {
        mSphere a, b;
        mVector3 centre;
        float r;
    } cases[] = {
        {mSphere(mVector3(0, 0, 0), 5), mSphere(mVector3(1, 0, 0), 1), mVector3(0, 0, 0), 5},  // b inside
        {mSphere(mVector3(1, 0, 0), 1), mSphere(mVector3(0, 0, 0), 5), mVector3(0, 0, 0), 5},  // a inside
        {mSphere(), mSphere(mVector3(2, 2, 2), 3), mVector3(2, 2, 2), 3},
        {mSphere(mVector3(2, 2, 2), 3), mSphere(), mVector3(2, 2, 2), 3},
        {mSphere(mVector3(0, 0, 0), 2), mSphere(mVector3(0, 4, 0), 4), mVector3(0, 3, 0), 5},
    };
    for (const auto& c : cases) {
        mSphere m = c.a;
        m.Merge(c.b);
        EXPECT_TRUE(mNear3(m.GetCenter(), c.centre, 1e-6f)) << c.r;
        EXPECT_FLOAT_EQ(m.GetRadius(), c.r);
    }
}

TEST(Sphere, ClampPointLandsJustInside) {
    const mSphere s(mVector3(1, 0, 0), 2);
    mVector3 out;
    s.ClampPoint(mVector3(1, 0, 10), out);
    // The clamp stops 0.00001 short of the radius, so that rounding does not leave the result
    // outside the sphere.
    EXPECT_FLOAT_EQ(out.z, 2.0f - 0.00001f);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    s.ClampPoint(mVector3(2, 1, 0), out);
    EXPECT_EQ(out, mVector3(2, 1, 0));  // inside: unchanged
}

TEST(Sphere, FromBoxPointsAndTransform) {
    mSphere s;
    s.SetFromBox(mBox(mVector3(0, 0, 0), mVector3(2, 4, 4)));
    EXPECT_EQ(s.GetCenter(), mVector3(1, 2, 2));
    // The radius is half the box diagonal: sqrt(4 + 16 + 16) / 2 = 3.
    EXPECT_FLOAT_EQ(s.GetRadius(), 3.0f);
    s.SetFromBox(mBox());
    EXPECT_TRUE(s.IsEmpty());

    const mVector3 points[] = {mVector3(-1, 0, 0), mVector3(1, 0, 0), mVector3(0, 0.5f, 0)};
    mSphere fromPoints;
    fromPoints.SetFromPoints(0, points, sizeof(mVector3));  // no points: unchanged
    EXPECT_TRUE(fromPoints.IsEmpty());
    fromPoints.SetFromPoints(3, points, sizeof(mVector3));
    // The centre is the middle of the points' bounds, y from 0 to 0.5, and not their average,
    // which would give y = 1/6. The radius then reaches the farthest point, (1, 0, 0) or its
    // mirror.
    EXPECT_TRUE(mNear3(fromPoints.GetCenter(), mVector3(0, 0.25f, 0), 1e-6f));
    EXPECT_FLOAT_EQ(fromPoints.GetRadius(), mSqrt(1.0f + 0.0625f));
    for (const mVector3& p : points) EXPECT_EQ(fromPoints.ContainsPoint(p), mVolume::FULL);

    const mMatrix4 m = Placement();
    mVector3 worldCentre;
    worldCentre.Transform(mVector3(1, 2, 3), m);
    mSphere local;
    local.InverseTransform(mSphere(worldCentre, 2.5f), m);
    EXPECT_TRUE(mNear3(local.GetCenter(), mVector3(1, 2, 3), 1e-5f));
    EXPECT_EQ(local.GetRadius(), 2.5f);
}

TEST(Ray, FromPointsAndTransform) {
    const mRay ray(mVector3(1, 1, 1), mVector3(1, 4, 5));
    EXPECT_EQ(ray.m_origin, mVector3(1, 1, 1));
    EXPECT_TRUE(mNear3(ray.m_direction, mVector3(0, 0.6f, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(ray.m_fLength, 5.0f);
    // Two equal points give no direction; the result must be a zero vector and zero length rather
    // than the NaN that dividing by the length would give.
    const mRay degenerate(mVector3(2, 2, 2), mVector3(2, 2, 2));
    EXPECT_EQ(degenerate.m_fLength, 0.0f);
    EXPECT_EQ(degenerate.m_direction, mVector3(0, 0, 0));

    const mMatrix4 m = Placement();
    mRay world = ray;
    // The origin takes the rotation and the translation, the direction the rotation alone. The
    // length is unaffected by a rigid placement, so it is compared exactly further down.
    world.m_origin.Transform(ray.m_origin, m);
    world.m_direction.Rotate(ray.m_direction, m);
    mRay local;
    local.InverseTransform(world, m);
    EXPECT_TRUE(mNear3(local.m_origin, ray.m_origin, 1e-5f));
    EXPECT_TRUE(mNear3(local.m_direction, ray.m_direction, 1e-6f));
    EXPECT_EQ(local.m_fLength, 5.0f);
    world.InverseTransform(world, m);  // in place
    EXPECT_TRUE(mNear3(world.m_origin, ray.m_origin, 1e-5f));
}

TEST(Segment, DirectionAndLength) {
    const mSegment seg(mVector3(0, 0, 1), mVector3(3, 0, 5));
    EXPECT_TRUE(mNear3(seg.m_direction, mVector3(0.6f, 0, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(seg.m_fLength, 5.0f);
    // The end point must be the one passed in, exactly, not one rebuilt from start, direction and
    // length with rounding.
    EXPECT_EQ(seg.m_end, mVector3(3, 0, 5));
    const mCapsule capsule(seg.m_start, seg.m_end, 0.5f);
    EXPECT_EQ(capsule.m_b, seg.m_end);
    EXPECT_EQ(capsule.m_fRadius, 0.5f);
}

}  // namespace
