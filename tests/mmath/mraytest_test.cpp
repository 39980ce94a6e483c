// Ray tests: triangles and meshes (with the SSE and plain kernels held side by side),
// spheres, planes, boxes and capsules, each with its own rule on the ray's length.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "mmath/mclosest.h"
#include "mmath/mraytest.h"
#include "mtestutil.h"

namespace {

mRay Ray(const mVector3& origin, const mVector3& direction, float length) {
    mVector3 d = direction;
    d.Normalize();
    return mRay(origin, d, length);
}

// 1 / the direction on each axis it is not parallel to.
mVector3 Reciprocal(const mRay& ray) {
    mVector3 r(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(ray.m_direction[i]) > 0.00001f) r[i] = 1.0f / ray.m_direction[i];
    return r;
}

// The right triangle (0,0,0), (2,0,0), (0,2,0) at height z, wound to face +z.
mTriangle Right(float z) {
    return mTriangle(mVector3(0, 0, z), mVector3(2, 0, z), mVector3(0, 2, z), mTriangle::MASK_ALL);
}

TEST(RayTriangles, FrontHitFillsTheRecord) {
    const mTriangle tri = Right(0);
    mRayHit hit;
    ASSERT_TRUE(RayTriangles(Ray(mVector3(0.5f, 0.5f, 5), mVector3(0, 0, -1), 10), &tri, 1, false, hit));
    EXPECT_FLOAT_EQ(hit.m_fT, 5.0f);
    EXPECT_TRUE(mNear3(hit.m_position, mVector3(0.5f, 0.5f, 0), 1e-6f));
    EXPECT_EQ(hit.m_normal, mVector3(0, 0, 1));
    EXPECT_FLOAT_EQ(hit.m_fU, 0.25f);
    EXPECT_FLOAT_EQ(hit.m_fV, 0.25f);
    EXPECT_EQ(hit.m_nIndex, 0);
}

TEST(RayTriangles, BackFacesOnlyWhenTwoSided) {
    const mTriangle tri = Right(0);
    const mRay fromBelow = Ray(mVector3(0.5f, 0.5f, -5), mVector3(0, 0, 1), 10);
    mRayHit hit;
    EXPECT_FALSE(RayTriangles(fromBelow, &tri, 1, false, hit));
    ASSERT_TRUE(RayTriangles(fromBelow, &tri, 1, true, hit));
    EXPECT_FLOAT_EQ(hit.m_fT, 5.0f);
    EXPECT_EQ(hit.m_normal, mVector3(0, 0, 1));  // the winding normal, not the side hit
    EXPECT_FLOAT_EQ(hit.m_fU, 0.25f);
    EXPECT_FLOAT_EQ(hit.m_fV, 0.25f);
}

TEST(RayTriangles, LimitsEdgesAndMisses) {
    const mTriangle tri = Right(0);
    const mVector3 down(0, 0, -1);
    struct {
        mVector3 origin;
        float length;
        bool hit;
    } cases[] = {
        {mVector3(0.5f, 0.5f, 5), 5, true},  // exactly at the length
        {mVector3(0.5f, 0.5f, 5), 4.9f, false},
        {mVector3(0.5f, 0.5f, 500000), -1, true},  // negative: 1000000
        {mVector3(0.5f, 0.5f, 2000000), -1, false},
        {mVector3(0.5f, 0.5f, 5), 0, false},
        {mVector3(0, 0, 5), 10, true},  // through a vertex
        {mVector3(1, 1, 5), 10, true},  // on the long edge
        {mVector3(1.01f, 1, 5), 10, false},
        {mVector3(0.5f, 0.5f, -1), 10, false},  // behind the origin
    };
    for (const auto& c : cases) {
        mRayHit hit;
        EXPECT_EQ(RayTriangles(Ray(c.origin, down, c.length), &tri, 1, true, hit), c.hit)
            << c.origin.x << " " << c.origin.z << " " << c.length;
    }
    const mTriangle flat(mVector3(0, 0, 0), mVector3(1, 1, 0), mVector3(2, 2, 0), mTriangle::MASK_ALL);
    mRayHit hit;
    EXPECT_FALSE(RayTriangles(Ray(mVector3(1, 1, 5), down, 10), &flat, 1, true, hit));
}

TEST(RayTriangles, KeepsTheNearestInEitherOrder) {
    const mTriangle near = Right(0), far = Right(-2);
    const mTriangle orders[2][2] = {{near, far}, {far, near}};
    for (const auto& tris : orders) {
        mRayHit hit;
        ASSERT_TRUE(RayTriangles(Ray(mVector3(0.5f, 0.5f, 5), mVector3(0, 0, -1), 10), tris, 2, false, hit));
        EXPECT_FLOAT_EQ(hit.m_fT, 5.0f);
    }
}

TEST(RayMesh, ReportsTheFirstIndexOfTheTriangleHit) {
    // A quad of two triangles facing +z.
    const mVector3 verts[4] = {mVector3(0, 0, 0), mVector3(2, 0, 0), mVector3(2, 2, 0), mVector3(0, 2, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mRayHit hit;
    ASSERT_TRUE(RayMesh(Ray(mVector3(0.5f, 1.5f, 3), mVector3(0, 0, -1), 10), verts, indices, 2, false, hit));
    EXPECT_EQ(hit.m_nIndex, 3);
    EXPECT_FLOAT_EQ(hit.m_fT, 3.0f);
    EXPECT_EQ(hit.m_normal, mVector3(0, 0, 1));
    ASSERT_TRUE(RayMesh(Ray(mVector3(1.5f, 0.5f, 3), mVector3(0, 0, -1), 10), verts, indices, 2, false, hit));
    EXPECT_EQ(hit.m_nIndex, 0);
    EXPECT_FALSE(
        RayMesh(Ray(mVector3(0.5f, 1.5f, 3), mVector3(0, 0, -1), 10), verts, indices, 0, false, hit));
}

#if mMATH_HAS_SSE
// Grid meshes with rays aimed at vertices and edges as well as at random, so that
// ties and boundary cases come up: both kernel sets must return the same record.
TEST(RayMesh, SseAndPlainAgreeBitForBit) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0, 1), height(-0.5f, 0.5f);
    const int n = 9;  // 9 x 9 vertices, 128 triangles
    std::vector<mVector3> verts;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            verts.push_back(mVector3(float(x), float(y), (x + y) % 3 ? height(rng) : 0.0f));
    std::vector<uint16_t> indices;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const uint16_t i = uint16_t(y * n + x);
            const uint16_t quad[6] = {i, uint16_t(i + 1),     uint16_t(i + n + 1),
                                      i, uint16_t(i + n + 1), uint16_t(i + n)};
            indices.insert(indices.end(), quad, quad + 6);
        }
    const int triangles = int(indices.size() / 3);
    int hits = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool snap = round % 3 == 0;
        const float tx = snap ? float(int(unit(rng) * n)) : unit(rng) * n;
        const float ty = snap ? float(int(unit(rng) * n)) : unit(rng) * n;
        const mVector3 origin(unit(rng) * n, unit(rng) * n, 5);
        const mVector3 target(tx, ty, round % 2 ? 0.0f : -5.0f);
        mVector3 dir;
        dir.Sub(target, origin);
        const mRay ray = Ray(snap ? mVector3(tx, ty, 5) : origin, snap ? mVector3(0, 0, -1) : dir,
                             round % 5 ? 20.0f : -1.0f);
        const int count = triangles - round % 4;  // every tail length
        const bool twoSided = round % 7 < 3;
        mRayHit plain, sse;
        const bool a = mScalar::RayMesh(ray, verts.data(), indices.data(), count, twoSided, plain);
        const bool b = mSimd::RayMesh(ray, verts.data(), indices.data(), count, twoSided, sse);
        ASSERT_EQ(a, b) << round;
        ASSERT_EQ(std::memcmp(&plain, &sse, sizeof(mRayHit)), 0) << round;
        hits += a;
    }
    EXPECT_GT(hits, 2000);
}
#endif

TEST(RaySphere, LengthRules) {
    const mSphere s(mVector3(0, 0, 0), 2);
    const mVector3 up(0, 1, 0);
    struct {
        mVector3 origin, dir;
        float length;
        bool hit;
    } cases[] = {
        {mVector3(0, -10, 0), up, 10, true},
        {mVector3(0, -10, 0), up, 7.9f, false},
        {mVector3(0, -10, 0), up, -1, true},  // unbounded
        {mVector3(0, -10, 0), up, 0, false},
        {mVector3(0, 0.5f, 0), up, 0, false},  // zero length, even inside
        {mVector3(0, 0.5f, 0), up, 1, true},   // inside
        {mVector3(0, 10, 0), up, 100, false},  // pointing away
        {mVector3(2.5f, -10, 0), up, 100, false},
        {mVector3(1.9f, -10, 0), up, 100, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaySphere(Ray(c.origin, c.dir, c.length), s), c.hit) << c.origin.x << " " << c.length;
}

TEST(RaySphere, HitAndDistance) {
    const mSphere s(mVector3(0, 0, 0), 2);
    mRayHit hit;
    bool inside = true;
    ASSERT_TRUE(RaySphereHit(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), 10), s, hit, inside));
    EXPECT_FALSE(inside);
    EXPECT_FLOAT_EQ(hit.m_fT, 8.0f);
    EXPECT_TRUE(mNear3(hit.m_position, mVector3(0, -2, 0), 1e-6f));
    EXPECT_TRUE(mNear3(hit.m_normal, mVector3(0, -1, 0), 1e-6f));

    EXPECT_FALSE(RaySphereHit(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), 5), s, hit, inside));
    EXPECT_EQ(hit.m_fT, 5.0f);  // the limit, set before the test
    EXPECT_TRUE(RaySphereHit(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), -3), s, hit, inside));
    EXPECT_FALSE(RaySphereHit(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), 0), s, hit, inside));
    EXPECT_FALSE(RaySphereHit(Ray(mVector3(1, 0, 0), mVector3(0, 1, 0), 10), s, hit, inside));
    EXPECT_TRUE(inside);

    float t = 0;
    EXPECT_TRUE(RaySphereDistance(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), 10), s, inside, t));
    EXPECT_FLOAT_EQ(t, 8.0f);
    EXPECT_FALSE(RaySphereDistance(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), 5), s, inside, t));
    EXPECT_FLOAT_EQ(t, 8.0f);  // the distance still comes back
    EXPECT_FALSE(
        RaySphereDistance(Ray(mVector3(0, -10, 0), mVector3(0, 1, 0), -1), s, inside, t));  // as given
    EXPECT_FALSE(inside);
    EXPECT_FALSE(RaySphereDistance(Ray(mVector3(0, 1, 0), mVector3(0, 1, 0), 10), s, inside, t));
    EXPECT_TRUE(inside);
}

TEST(RayPlane, SidesLengthAndNormal) {
    const mPlane floor(mVector3(0, 0, 1), 1);  // z = 1
    mRayHit hit;
    ASSERT_TRUE(RayPlane(Ray(mVector3(2, 3, 5), mVector3(0, 0, -1), 10), floor, hit, true, false));
    EXPECT_FLOAT_EQ(hit.m_fT, 4.0f);
    EXPECT_TRUE(mNear3(hit.m_position, mVector3(2, 3, 1), 1e-6f));
    EXPECT_EQ(hit.m_normal, mVector3(0, 0, 1));

    // From below the normal is still the plane's.
    hit.m_normal = mVector3(9, 9, 9);
    ASSERT_TRUE(RayPlane(Ray(mVector3(0, 0, -1), mVector3(0, 0, 1), 10), floor, hit, true, false));
    EXPECT_EQ(hit.m_normal, mVector3(0, 0, 1));
    hit.m_normal = mVector3(9, 9, 9);
    ASSERT_TRUE(RayPlane(Ray(mVector3(0, 0, -1), mVector3(0, 0, 1), 10), floor, hit, false, false));
    EXPECT_EQ(hit.m_normal, mVector3(9, 9, 9));  // not asked for

    const mRay away = Ray(mVector3(0, 0, 5), mVector3(0, 0, 1), 10);
    EXPECT_FALSE(RayPlane(away, floor, hit, true, false));
    EXPECT_FLOAT_EQ(hit.m_fT, -4.0f);  // stored before the rejection
    ASSERT_TRUE(RayPlane(away, floor, hit, true, true));
    EXPECT_TRUE(mNear3(hit.m_position, mVector3(0, 0, 1), 1e-6f));
    EXPECT_FALSE(RayPlane(Ray(mVector3(0, 0, 5), mVector3(0, 0, -1), 3), floor, hit, true, false));
    EXPECT_FALSE(RayPlane(Ray(mVector3(0, 0, 5), mVector3(0, 0, -1), -1), floor, hit, true, false));
    EXPECT_FALSE(
        RayPlane(Ray(mVector3(0, 0, 5), mVector3(1, 0, 0), 10), floor, hit, true, true));  // parallel
}

TEST(RayBox, SlabRules) {
    const mBox box(mVector3(0, 0, 0), mVector3(2, 2, 2));
    const mVector3 px(1, 0, 0);
    struct {
        mVector3 origin, dir;
        float length;
        bool hit;
    } cases[] = {
        {mVector3(1, 1, 1), px, 0.1f, true},  // inside
        {mVector3(-5, 1, 1), px, 10, true},
        {mVector3(-5, 1, 1), px, 4.9f, false},
        {mVector3(-5, 1, 1), px, -1, true},
        {mVector3(-5, 1, 1), px, 0, true},    // 0: unbounded
        {mVector3(-5, 3, 1), px, 10, false},  // parallel, outside the y slab
        {mVector3(-5, 1, 1), mVector3(-1, 0, 0), 10, false},
        {mVector3(-5, 2, 2), px, 10, true},  // along an edge
        {mVector3(-1, -1, -1), mVector3(1, 1, 1), 10, true},
    };
    for (const auto& c : cases) {
        const mRay ray = Ray(c.origin, c.dir, c.length);
        EXPECT_EQ(RayBox(ray, box), c.hit) << c.origin.x << " " << c.origin.y << " " << c.length;
        EXPECT_EQ(RayBox(ray, Reciprocal(ray), box), c.hit)
            << c.origin.x << " " << c.origin.y << " " << c.length;
    }
}

// The form with the direction's reciprocals worked out once answers as the plain one, rays near the
// boxes' faces and along the axes included.
TEST(RayBox, ReciprocalFormAnswersAsThePlainOne) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f), size(0.0f, 2.0f), length(-1.0f, 8.0f);
    std::uniform_int_distribution<int> axis(0, 5);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        const mVector3 lo(u(rng), u(rng), u(rng));
        const mBox box(lo, mVector3(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        mVector3 dir(u(rng), u(rng), u(rng));
        const int a = axis(rng);
        if (a < 3) {  // a direction along an axis, or all but
            dir = mVector3(0, 0, 0);
            dir[a] = i & 1 ? 1.0f : -1.0f;
        }
        mVector3 origin(u(rng), u(rng), u(rng));
        if (i % 7 == 0) origin.x = box.m_min.x;  // on a face's plane
        if (a >= 3 && (i & 1)) {                 // at the box's centre
            box.GetCenter(dir);
            dir.Sub(dir, origin);
        }
        const mRay ray = Ray(origin, dir, length(rng));
        const bool plain = RayBox(ray, box);
        hits += plain;
        ASSERT_EQ(RayBox(ray, Reciprocal(ray), box), plain) << i;
    }
    EXPECT_GT(hits, 3000);
    EXPECT_LT(hits, 17000);
}

TEST(RayBox, HitNormalIsTheEntryFace) {
    const mBox box(mVector3(0, 0, 0), mVector3(2, 2, 2));
    struct {
        mVector3 origin, dir;
        mVector3 normal;
        float t;
    } cases[] = {
        {mVector3(-5, 1, 1), mVector3(1, 0, 0), mVector3(-1, 0, 0), 5},
        {mVector3(7, 1, 1), mVector3(-1, 0, 0), mVector3(1, 0, 0), 5},
        {mVector3(1, 1, 10), mVector3(0, 0, -1), mVector3(0, 0, 1), 8},
        {mVector3(1, -3, 1), mVector3(0, 1, 0), mVector3(0, -1, 0), 3},
    };
    for (const auto& c : cases) {
        mRayHit hit;
        bool inside = true;
        ASSERT_TRUE(RayBoxHit(Ray(c.origin, c.dir, 100), box, hit, inside)) << c.origin.x;
        EXPECT_FALSE(inside);
        EXPECT_EQ(hit.m_normal, c.normal);
        EXPECT_FLOAT_EQ(hit.m_fT, c.t);
    }
    mRayHit hit;
    bool inside = false;
    EXPECT_FALSE(RayBoxHit(Ray(mVector3(1, 1, 1), mVector3(1, 0, 0), 100), box, hit, inside));
    EXPECT_TRUE(inside);
    EXPECT_FALSE(
        RayBoxHit(Ray(mVector3(-5, 1, 1), mVector3(1, 0, 0), 5), box, hit, inside));  // strictly below
    EXPECT_FALSE(inside);
    EXPECT_TRUE(RayBoxHit(Ray(mVector3(-5, 1, 1), mVector3(1, 0, 0), -1), box, hit, inside));
    EXPECT_FALSE(RayBoxHit(Ray(mVector3(-5, 1, 1), mVector3(1, 0, 0), 0), box, hit, inside));
}

class RayCapsuleTest : public ::testing::Test {
protected:
    const mCapsule m_capsule{mVector3(0, 0, 0), mVector3(0, 0, 4), 1};
    mRayHit m_hit;
    bool m_bInside = true;
    mVector3 m_closest;
};

TEST_F(RayCapsuleTest, SideHitsTheCylinder) {
    ASSERT_TRUE(RayCapsule(Ray(mVector3(-5, 0, 2), mVector3(1, 0, 0), 10), m_capsule, m_hit, m_bInside,
                           m_closest, false));
    EXPECT_FALSE(m_bInside);
    EXPECT_FLOAT_EQ(m_hit.m_fT, 4.0f);
    EXPECT_TRUE(mNear3(m_hit.m_position, mVector3(-1, 0, 2), 1e-5f));
    EXPECT_TRUE(mNear3(m_hit.m_normal, mVector3(-1, 0, 0), 1e-5f));
    EXPECT_TRUE(mNear3(m_closest, mVector3(0, 0, 2), 1e-5f));
}

TEST_F(RayCapsuleTest, AlongTheAxisHitsTheEndSphere) {
    const mRay ray = Ray(mVector3(0, 0, -5), mVector3(0, 0, 1), 10);
    ASSERT_TRUE(RayCapsule(ray, m_capsule, m_hit, m_bInside, m_closest, false));
    EXPECT_FLOAT_EQ(m_hit.m_fT, 4.0f);
    EXPECT_TRUE(mNear3(m_hit.m_position, mVector3(0, 0, -1), 1e-6f));
    EXPECT_TRUE(mNear3(m_hit.m_normal, mVector3(0, 0, -1), 1e-6f));
    EXPECT_EQ(m_closest, m_capsule.m_a);
    EXPECT_FALSE(RayCapsule(ray, m_capsule, m_hit, m_bInside, m_closest, true));  // no caps
}

TEST_F(RayCapsuleTest, BeyondTheEndsTheCapsAnswer) {
    ASSERT_TRUE(RayCapsule(Ray(mVector3(-5, 0, 4.5f), mVector3(1, 0, 0), 10), m_capsule, m_hit, m_bInside,
                           m_closest, false));
    EXPECT_NEAR(m_hit.m_fT, 5.0f - mSqrt(0.75f), 1e-5f);
    EXPECT_EQ(m_closest, m_capsule.m_b);
    EXPECT_TRUE(mNear3(m_hit.m_normal, mVector3(-mSqrt(0.75f), 0, 0.5f), 1e-5f));
}

TEST_F(RayCapsuleTest, InsideLengthsAndMisses) {
    EXPECT_FALSE(RayCapsule(Ray(mVector3(0.5f, 0, 2), mVector3(1, 0, 0), 10), m_capsule, m_hit, m_bInside,
                            m_closest, false));
    EXPECT_TRUE(m_bInside);
    EXPECT_TRUE(mNear3(m_closest, mVector3(0, 0, 2), 1e-6f));
    const mVector3 far(-500000, 0, 2), px(1, 0, 0);
    EXPECT_TRUE(RayCapsule(Ray(far, px, -1), m_capsule, m_hit, m_bInside, m_closest, false));  // 1000000 far
    EXPECT_FALSE(m_bInside);
    EXPECT_FALSE(RayCapsule(Ray(far, px, -2), m_capsule, m_hit, m_bInside, m_closest, false));  // only -1
    EXPECT_FALSE(
        RayCapsule(Ray(mVector3(-5, 0, 2), px, 3.9f), m_capsule, m_hit, m_bInside, m_closest, false));
    EXPECT_FALSE(RayCapsule(Ray(mVector3(-5, 0, 2), px, 0), m_capsule, m_hit, m_bInside, m_closest, false));
    EXPECT_FALSE(RayCapsule(Ray(mVector3(-5, 3, 2), px, 10), m_capsule, m_hit, m_bInside, m_closest, false));
}

TEST_F(RayCapsuleTest, HitsLieOnTheSurfaceFirst) {
    // The hit is the first point of the ray within the radius of the axis segment.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-6, 6), dir(-1, 1);
    auto axisDistance = [&](const mVector3& p) {
        mVector3 c;
        ClosestPointOnSegment(m_capsule.m_a, m_capsule.m_b, p, c);
        return mVector3::Distance(p, c);
    };
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const mVector3 origin(pos(rng), pos(rng), pos(rng) + 2);
        mVector3 target(dir(rng), dir(rng), 2 + 3 * dir(rng)), d;
        d.Sub(target, origin);
        const mRay ray = Ray(origin, d, 20);
        if (!RayCapsule(ray, m_capsule, m_hit, m_bInside, m_closest, false)) continue;
        ++hits;
        EXPECT_NEAR(axisDistance(m_hit.m_position), 1.0f, 1e-3f) << i;
        mVector3 n;
        n.Sub(m_hit.m_position, m_closest);
        n.Normalize();
        EXPECT_TRUE(mNear3(m_hit.m_normal, n, 1e-5f)) << i;
        for (float t = 0; t < m_hit.m_fT - 2e-3f; t += 0.01f) {
            mVector3 p;
            p.SetAddScaled(ray.m_origin, ray.m_direction, t);
            ASSERT_GT(axisDistance(p), 1.0f) << i << " at " << t << " before " << m_hit.m_fT;
        }
    }
    EXPECT_GT(hits, 100);
}

}  // namespace
