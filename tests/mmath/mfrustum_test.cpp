// Frustum: set-up and its warnings, the getters and their assertions, corners, and the
// clip tests with their plane-skipping flags.
#include <cmath>
#include <random>

#include "common/logcapture.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mtestutil.h"

namespace {

// Bits of the planes that p lies inside (distance >= 0).
int InsideBits(const mFrustum& f, const mVector3& p) {
    // Bit i stands for plane i, the same layout as the clip flags, so 63 means inside all six
    // planes.
    int bits = 0;
    for (int i = 0; i < mFrustum::NUM_PLANES; ++i)
        if (f.GetPlane(i).GetDistance(p) >= 0.0f) bits |= 1 << i;
    return bits;
}

TEST(Frustum, PerspectivePlanesAndFieldOfView) {
    cLogCapture log;
    mFrustum f;
    // The view runs along +y. At y = 10 the half-width is 10 (tan 45) and the half-height about
    // 5.77 (tan 30), so x = 20 fails only the right plane and z = 6 only the top one.
    f.SetPerspective(90, 60, 1, 100);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(InsideBits(f, mVector3(0, 10, 0)), 63);
    EXPECT_EQ(InsideBits(f, mVector3(20, 10, 0)), 63 & ~(1 << mFrustum::PLANE_RIGHT));
    EXPECT_EQ(InsideBits(f, mVector3(0, 0.5f, 0)), 63 & ~(1 << mFrustum::PLANE_NEAR));
    EXPECT_EQ(InsideBits(f, mVector3(0, 101, 0)), 63 & ~(1 << mFrustum::PLANE_FAR));
    EXPECT_EQ(InsideBits(f, mVector3(0, 10, 6)), 63 & ~(1 << mFrustum::PLANE_TOP));
    EXPECT_FALSE(f.IsOrtho());
    float h, v;
    f.GetFieldOfView(h, v);
    EXPECT_NEAR(h, 90.0f, 1e-3f);
    EXPECT_NEAR(v, 60.0f, 1e-3f);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(Frustum, SetPerspectiveWarnsButBuilds) {
    // Angles of exactly 0 and 180 already warn, and each angle warns by itself, so 0 with 200
    // gives two warnings. Equal near and far distances do not warn; only a larger near does.
    struct {
        float h, v, n, f;
        int fovWarnings;
        bool nearWarning;
    } cases[] = {
        {0, 60, 1, 100, 1, false},      {180, 60, 1, 100, 1, false}, {90, -5, 1, 100, 1, false},
        {0, 200, 1, 100, 2, false},     {90, 90, 10, 1, 0, true},    {90, 90, 5, 5, 0, false},
        {179.9f, 0.1f, 1, 2, 0, false},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        mFrustum f;
        f.SetPerspective(c.h, c.v, c.n, c.f);
        EXPECT_EQ(log.Count("Field of view out of range"), c.fovWarnings) << c.h << " " << c.v;
        EXPECT_EQ(log.Count("Near plane larger than far plane"), c.nearWarning ? 1 : 0) << c.n;
        // The total is checked too, so that no message beyond the expected warnings slips through.
        EXPECT_EQ(log.Lines().size(), size_t(c.fovWarnings + (c.nearWarning ? 1 : 0)));
        for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LOG_WARNING);
        // A plane holds the points where normal . p equals D, and the normals point inwards. The
        // far normal faces back along -y, so its D is the negated distance.
        EXPECT_EQ(f.GetPlane(mFrustum::PLANE_NEAR).GetD(), c.n);  // built anyway, nothing clamped
        EXPECT_EQ(f.GetPlane(mFrustum::PLANE_FAR).GetD(), -c.f);
    }
}

TEST(Frustum, OffCenterRoundTripsThroughGetPerspective) {
    mFrustum f;
    // The arguments run near, far, left, right, top, bottom, the same order in which
    // GetPerspective hands them back.
    f.SetPerspectiveOffCenter(2, 50, -1.5f, 0.5f, 1, -0.25f);
    float n, fa, l, r, t, b;
    cLogCapture log;
    f.GetPerspective(n, fa, l, r, t, b);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_FLOAT_EQ(n, 2);
    EXPECT_FLOAT_EQ(fa, 50);
    EXPECT_NEAR(l, -1.5f, 1e-5f);
    EXPECT_NEAR(r, 0.5f, 1e-5f);
    EXPECT_NEAR(t, 1, 1e-5f);
    EXPECT_NEAR(b, -0.25f, 1e-5f);
    // The near-plane rectangle's corners lie on the side planes.
    mVector3 corners[8];
    // The corner index is three bits: bit 0 picks right, bit 1 top and bit 2 far. This differs
    // from the corner order of a box, so the two arrays cannot be matched index by index.
    f.GetPlaneCorners(corners);
    EXPECT_TRUE(mNear3(corners[0], mVector3(-1.5f, 2, -0.25f), 1e-5f));  // near, bottom, left
    EXPECT_TRUE(mNear3(corners[3], mVector3(0.5f, 2, 1), 1e-5f));        // near, top, right
    // The far rectangle is the near one scaled by 50 / 2 = 25, so right 0.5 becomes 12.5 and top 1
    // becomes 25.
    EXPECT_TRUE(mNear3(corners[7], mVector3(12.5f, 50, 25), 1e-3f));     // far, top, right
    // The expected value is the distance from the eye to the furthest near corner, here left and
    // top: sqrt(2.25 + 4 + 1), about 2.69.
    EXPECT_NEAR(f.GetNearCornerDistance(), mSqrt(1.5f * 1.5f + 4 + 1), 1e-5f);
}

TEST(Frustum, OrthoGettersAndSize) {
    mFrustum f;
    f.SetOrtho(1, 100, -5, 5, 5, -5);
    EXPECT_TRUE(f.IsOrtho());
    cLogCapture log;
    float n, fa, l, r, t, b;
    f.GetOrtho(n, fa, l, r, t, b);
    EXPECT_TRUE(log.Assertions().empty());
    const float got[] = {n, fa, l, r, t, b}, want[] = {1, 100, -5, 5, 5, -5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], want[i]) << i;
    float w, h;
    f.GetSize(w, h);
    // Width is right less left, 5 - (-5), and height is top less bottom.
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    mVector3 corners[8];
    f.GetPlaneCorners(corners);
    EXPECT_TRUE(mNear3(corners[0], mVector3(-5, 1, -5), 1e-5f));
    EXPECT_TRUE(mNear3(corners[6], mVector3(-5, 100, 5), 1e-5f));
}

TEST(Frustum, GettersAssertOnTheWrongKindAndStillAnswer) {
    mFrustum persp, ortho, moved;
    persp.SetPerspective(90, 60, 1, 100);
    ortho.SetOrtho(1, 100, -5, 5, 5, -5);
    mMatrix4 m;
    // Heading and pitch tilt the near plane's normal away from +y. The getters recognise a
    // transformed frustum by that normal's y no longer being about 1.
    m.SetHeadingPitchRoll(30, 20, 0);
    m.m_pos = mVector3(1, 2, 3);
    moved.Transform(persp, m);
    const char* transformed = "Frustum must not have been transformed.";
    float a[6], h, v;
    {
        cLogCapture log;
        ortho.GetPerspective(a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_TRUE(log.Asserted("!IsOrtho( )"));
        EXPECT_EQ(a[0], 1.0f);  // computed anyway
        EXPECT_EQ(a[1], 100.0f);
        for (float x : a) EXPECT_TRUE(std::isfinite(x));
    }
    {
        cLogCapture log;
        persp.GetOrtho(a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_TRUE(log.Asserted("IsOrtho( )"));
        // The untransformed near plane still faces along y, so only the check on the kind of
        // frustum may fire.
        EXPECT_FALSE(log.Asserted("mApproxEqual( 1.0f, np.GetNormal( ).y )"));
        EXPECT_EQ(a[1], 100.0f);
    }
    {
        cLogCapture log;
        ortho.GetFieldOfView(h, v);
        EXPECT_TRUE(log.Asserted("!IsOrtho( )"));
        // The side planes of an ortho frustum are parallel, so the angle between them is 0.
        EXPECT_EQ(h, 0.0f);
    }
    {
        cLogCapture log;
        moved.GetPerspective(a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_TRUE(log.Asserted("mApproxEqual( 1.0f, np.GetNormal( ).y )", transformed));
        // Transforming keeps the kind: a moved perspective frustum fails only the check for being
        // untransformed.
        EXPECT_FALSE(log.Asserted("!IsOrtho( )"));
        for (float x : a) EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(log.Contains("Frustum must not have been transformed."));
    }
    {
        mFrustum movedOrtho;
        movedOrtho.Transform(ortho, m);
        cLogCapture log;
        movedOrtho.GetOrtho(a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_TRUE(log.Asserted("mApproxEqual( 1.0f, np.GetNormal( ).y )", transformed));
    }
    {
        // A zero frustum has nothing to divide by (and no untransformed planes); the getters stay
        // finite.
        cLogCapture log;
        mFrustum zero;
        zero.GetPerspective(a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_TRUE(log.Asserted("mApproxEqual( 1.0f, np.GetNormal( ).y )", transformed));
        for (float x : a) EXPECT_TRUE(std::isfinite(x));
    }
}

TEST(Frustum, TransformMovesEveryPlane) {
    mFrustum local, world;
    local.SetPerspective(70, 50, 0.5f, 30);
    mMatrix4 m;
    m.SetHeadingPitchRoll(120, -10, 5);
    m.m_pos = mVector3(-4, 9, 1);
    world.Transform(local, m);
    // The first probe is inside and the others lie beyond at least one plane or near the far one.
    // None lies on a plane, where rounding in the transform could flip its sign.
    const mVector3 probes[] = {mVector3(0, 10, 0), mVector3(20, 10, 0), mVector3(0, 0.2f, 0),
                               mVector3(1, 29, -3), mVector3(0, 40, 0)};
    for (const mVector3& p : probes) {
        mVector3 q;
        q.Transform(p, m);
        // Moving the point and the frustum by the same matrix must leave every plane's verdict
        // unchanged.
        EXPECT_EQ(InsideBits(world, q), InsideBits(local, p)) << p.x << " " << p.y;
    }
}

TEST(Frustum, IntersectPlanes) {
    mVector3 out(7, 7, 7);
    // The planes x = 1, y = 2 and z = 3 meet in the single point (1, 2, 3).
    const mPlane x(mVector3(1, 0, 0), 1), y(mVector3(0, 1, 0), 2), z(mVector3(0, 0, 1), 3);
    EXPECT_TRUE(mFrustum::IntersectPlanes(x, y, z, out));
    EXPECT_TRUE(mNear3(out, mVector3(1, 2, 3), 1e-6f));
    out = mVector3(7, 7, 7);
    const mPlane x2(mVector3(1, 0, 0), 5);
    // x = 1 and x = 5 are parallel, so there is no common point and out must keep its contents. It
    // was refilled with sevens because the first call had overwritten it.
    EXPECT_FALSE(mFrustum::IntersectPlanes(x, x2, z, out));
    EXPECT_EQ(out, mVector3(7, 7, 7));
}

class FrustumClip : public ::testing::Test {
protected:
    // With 90 degrees both ways, the half-width and half-height at depth y are simply y, which
    // makes the expected results easy to work out by hand.
    void SetUp() override { m_f.SetPerspective(90, 90, 10, 100); }
    mFrustum m_f;
};

TEST_F(FrustumClip, Spheres) {
    const int all = mFrustum::CLIP_INSIDE;
    const int nearBit = 1 << mFrustum::PLANE_NEAR;
    // A plane's bit is set when the sphere lies wholly on its inner side and left clear when the
    // sphere crosses it. Touching from inside counts as passed; touching from behind counts as
    // crossing. At (29.5, 30) the right plane is 0.5 / sqrt(2), about 0.35, away, which is less
    // than the radius, so only that bit is clear.
    struct {
        mVector3 centre;
        float r;
        int want;
    } cases[] = {
        {mVector3(0, 20, 0), 1, all},
        {mVector3(0, 10, 0), 1, all & ~nearBit},            // centred on the near plane
        {mVector3(0, 11, 0), 1, all},                       // touching the near plane from inside
        {mVector3(0, 9, 0), 1, all & ~nearBit},             // touching it from behind
        {mVector3(0, 99, 0), 1, all},                       // touching the far plane from inside
        {mVector3(0, 8.5f, 0), 1, mFrustum::CLIP_OUTSIDE},  // 1.5 behind the near plane
        {mVector3(0, 99.5f, 0), 1, all & ~(1 << mFrustum::PLANE_FAR)},
        {mVector3(50, 20, 0), 2, mFrustum::CLIP_OUTSIDE},
        {mVector3(29.5f, 30, 0), 1, all & ~(1 << mFrustum::PLANE_RIGHT)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_f.ClipSphere(mSphere(c.centre, c.r), mFrustum::CLIP_START), c.want)
            << c.centre.x << " " << c.centre.y;
}

TEST_F(FrustumClip, Boxes) {
    const int all = mFrustum::CLIP_INSIDE;
    const int nearBit = 1 << mFrustum::PLANE_NEAR;
    // The box rules match the sphere's at contact: a far face at y = 10 touches the near plane
    // from behind and leaves its bit clear, while 9.99 is outside. The box starting at x = 30 ends
    // at y = 11, where the half-width is only 11, so it lies wholly beyond the right plane.
    struct {
        mBox box;
        int want;
    } cases[] = {
        {mBox(mVector3(-1, 19, -1), mVector3(1, 21, 1)), all},
        {mBox(mVector3(-1, 9, -1), mVector3(1, 11, 1)), all & ~nearBit},
        {mBox(mVector3(-1, 7, -1), mVector3(1, 9.99f, 1)), mFrustum::CLIP_OUTSIDE},
        {mBox(mVector3(-1, 5, -1), mVector3(1, 10, 1)), all & ~nearBit},  // touching from behind
        {mBox(mVector3(30, 10, -1), mVector3(40, 11, 1)), mFrustum::CLIP_OUTSIDE},
        {mBox(mVector3(-500, -500, -500), mVector3(500, 500, 500)), mFrustum::CLIP_START},  // holds it all
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_f.ClipBox(c.box, mFrustum::CLIP_START), c.want) << c.box.m_min.x << " " << c.box.m_min.y;
}

TEST_F(FrustumClip, FlagsSkipPlanesAlreadyPassed) {
    // Between the eye and the near plane: outside the near plane only.
    const mSphere sphere(mVector3(0, 5, 0), 1);
    const mBox box(mVector3(-1, 4, -1), mVector3(1, 6, 1));
    const int start = mFrustum::CLIP_START, nearBit = 1 << mFrustum::PLANE_NEAR;
    EXPECT_EQ(m_f.ClipSphere(sphere, start), mFrustum::CLIP_OUTSIDE);
    EXPECT_EQ(m_f.ClipBox(box, start), mFrustum::CLIP_OUTSIDE);
    cLogCapture log;
    // The near bit set on entry skips the only plane that would reject these shapes. They pass the
    // other five, so the result is fully inside.
    EXPECT_EQ(m_f.ClipSphere(sphere, start | nearBit), mFrustum::CLIP_INSIDE);
    EXPECT_EQ(m_f.ClipBox(box, start | nearBit), mFrustum::CLIP_INSIDE);
    EXPECT_TRUE(log.Assertions().empty());
    // Children test only the planes their parent crossed.
    const int parent = m_f.ClipBox(mBox(mVector3(-5, 95, -5), mVector3(5, 105, 5)), start);
    // The parent spans y from 95 to 105 and crosses only the far plane at 100, so that is the one
    // test left for its children. The sphere at 97 passes it by 3; the one at 104 is 4 behind it.
    EXPECT_EQ(parent, mFrustum::CLIP_INSIDE & ~(1 << mFrustum::PLANE_FAR));
    EXPECT_EQ(m_f.ClipSphere(mSphere(mVector3(0, 97, 0), 1), parent), mFrustum::CLIP_INSIDE);
    EXPECT_EQ(m_f.ClipSphere(mSphere(mVector3(0, 104, 0), 1), parent), mFrustum::CLIP_OUTSIDE);
    // A plane bit the caller set is trusted, even for a shape that lies outside that plane.
    EXPECT_EQ(m_f.ClipSphere(mSphere(mVector3(100, 50, 0), 1), start | (1 << mFrustum::PLANE_RIGHT)),
              mFrustum::CLIP_INSIDE);
}

TEST_F(FrustumClip, DecidedFlagsAssertAndStayHarmless) {
    const mSphere s(mVector3(0, 20, 0), 1);
    const mBox b(mVector3(-1, 19, -1), mVector3(1, 21, 1));
    // Both values are final results, so passing one back in as the starting flags breaks the clip
    // tests' precondition.
    struct {
        int flags;
        const char* expr;
    } cases[] = {{mFrustum::CLIP_INSIDE, "clipFlags != CLIP_INSIDE"},
                 {mFrustum::CLIP_OUTSIDE, "clipFlags != CLIP_OUTSIDE"}};
    for (const auto& c : cases) {
        cLogCapture log;
        const int sphereFlags = m_f.ClipSphere(s, c.flags);
        EXPECT_TRUE(log.Asserted(c.expr)) << c.flags;
        // Drops the sphere's assertion, so that the checks after ClipBox see only what the box
        // logged.
        log.Clear();
        const int boxFlags = m_f.ClipBox(b, c.flags);
        EXPECT_TRUE(log.Asserted(c.expr)) << c.flags;
        EXPECT_EQ(log.Assertions().size(), 1u);
        // Only the six plane bits are compared. Both shapes lie well inside every plane, so all
        // six must be set after the assertion has been logged.
        EXPECT_EQ(sphereFlags & 63, 63);
        EXPECT_EQ(boxFlags & 63, 63);
    }
}

TEST_F(FrustumClip, AgreesWithCornerTestsOnRandomBoxes) {
    // A box is outside when all corners are behind one plane, inside a plane when all are in front.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-60, 60), size(0.1f, 20);
    for (int i = 0; i < 2000; ++i) {
        // Shifting y by 50 puts the lower corners between -10 and 110, so boxes turn up around
        // both the near plane at 10 and the far plane at 100.
        const mVector3 lo(pos(rng), pos(rng) + 50, pos(rng));
        const mBox box(lo, mVector3(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        mVector3 corners[8];
        box.GetCorners(corners);
        int want = mFrustum::CLIP_START;
        // The loop also stops once want is zero, so it relies on CLIP_START being non-zero.
        for (int p = 0; p < mFrustum::NUM_PLANES && want; ++p) {
            int in = 0, out = 0;
            for (const mVector3& c : corners) {
                const float dist = m_f.GetPlane(p).GetDistance(c);
                in += dist >= 0.0f;
                out += dist < 0.0f;
            }
            // Being behind one plane overrides any bits gathered from earlier planes. A box that
            // misses the frustum near an edge, but lies wholly behind no single plane, is not
            // reported as outside; the crossed planes just keep their bits clear.
            if (out == 8)
                want = mFrustum::CLIP_OUTSIDE;
            else if (in == 8)
                want |= 1 << p;
        }
        ASSERT_EQ(m_f.ClipBox(box, mFrustum::CLIP_START), want) << i;
    }
}

}  // namespace
