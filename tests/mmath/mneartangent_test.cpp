// Rays and sphere sweeps that graze their target, beside the same contact solved in double
// precision from the same float inputs: near a tangent the float solve must not lose what the
// double one keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msweeptest.h"

namespace {

struct D3 {
    double x, y, z;
};
D3 D(const mVector3& v) { return {v.x, v.y, v.z}; }
D3 Sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 AddScaled(const D3& a, const D3& b, double s) { return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s}; }
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The smallest non-negative root of a s^2 + 2 h s + c, or -1.
double Earliest(double a, double h, double c) {
    const double disc = h * h - a * c;
    if (disc < 0.0 || a == 0.0) return -1.0;
    const double lo = (-h - std::sqrt(disc)) / a, hi = (-h + std::sqrt(disc)) / a;
    return lo >= 0.0 ? lo : hi >= 0.0 ? hi : -1.0;
}

// Where a ray from o along u (taken as it is) first meets the ball (centre, r), from outside.
double ExactRayBall(const mVector3& o, const mVector3& u, const mVector3& centre, float r) {
    const D3 w = Sub(D(o), D(centre)), du = D(u);
    if (Dot(w, du) >= 0.0) return -1.0;
    return Earliest(Dot(du, du), Dot(w, du), Dot(w, w) - double(r) * double(r));
}

// Where the moving centre c + u s first comes within r of the line through a and b, and whether
// that point lies between them.
double ExactSphereSegment(const mVector3& c, const mVector3& u, float r, const mVector3& a,
                          const mVector3& b) {
    const D3 e = Sub(D(a), D(b)), w = Sub(D(c), D(b)), du = D(u);
    const double ee = Dot(e, e);
    const D3 uPerp = AddScaled(du, e, -Dot(du, e) / ee), wPerp = AddScaled(w, e, -Dot(w, e) / ee);
    const double s =
        Earliest(Dot(uPerp, uPerp), Dot(uPerp, wPerp), Dot(wPerp, wPerp) - double(r) * double(r));
    if (s < 0.0) return -1.0;
    const double k = Dot(AddScaled(w, du, s), e) / ee;
    return k < 0.0 || k > 1.0 ? -1.0 : s;
}

// A grazing ray: from o towards a point at distance miss from the centre, beside it.
mRay Grazing(const mVector3& o, const mVector3& centre, const mVector3& side, float miss, float length) {
    mVector3 to, direction;
    to.SetAddScaled(centre, side, miss);
    direction.Sub(to, o);
    direction.Normalize();
    return mRay(o, direction, length);
}

struct Errors {
    double worst = 0.0;
    int compared = 0;
    void Add(float got, double exact) {
        worst = std::max(worst, std::fabs(double(got) - exact));
        ++compared;
    }
};

// The first of the cases the issue of precision was found with: a unit ball 25 units away.
TEST(NearTangent, ARayGrazingADistantBall) {
    const mVector3 o(0, 0, 0), centre(25, 0, 0);
    const mRay ray = Grazing(o, centre, mVector3(0, 0.6f, 0.8f), 0.9995f, 100.0f);
    const double exact = ExactRayBall(o, ray.m_direction, centre, 1.0f);
    ASSERT_GT(exact, 0.0);
    mRayHit hit;
    bool inside;
    ASSERT_TRUE(RaySphereHit(ray, mSphere(centre, 1.0f), hit, inside));
    EXPECT_NEAR(hit.m_fT, exact, 2e-5);
    float t;
    ASSERT_TRUE(RaySphereDistance(ray, mSphere(centre, 1.0f), inside, t));
    EXPECT_NEAR(t, exact, 2e-5);
}

// A sphere swept past the edge of a heightmap's far tile, in the terrain's own units.
TEST(NearTangent, ASphereGrazingAFarEdge) {
    const mVector3 a(96, 88, 1.25f), b(100, 88, 1.75f), from(98.2f, 80.0f, 2.2f);
    mVector3 toward(98.0f, 88.0f, 1.5f + 0.4995f), u;
    u.Sub(toward, from);
    u.Normalize();
    const mSegment sweep(from, mVector3(from.x + u.x * 10, from.y + u.y * 10, from.z + u.z * 10));
    const double exact = ExactSphereSegment(from, sweep.m_direction, 0.5f, a, b);
    ASSERT_GT(exact, 0.0);
    mSweepHit hit;
    ASSERT_TRUE(SweepSphereSegment(mSphere(from, 0.5f), sweep, a, b, hit));
    EXPECT_NEAR(hit.m_fT, exact, 2e-5);
}

// Two balls that only just touch on the way.
TEST(NearTangent, ASphereGrazingAnother) {
    const mVector3 centre(-40, 31, 6), from(-52, 20, 6.5f);
    mVector3 toward(-40 + 1.4993f * 0.6f, 31 - 1.4993f * 0.8f, 6), u;
    u.Sub(toward, from);
    u.Normalize();
    const mSegment sweep(from, mVector3(from.x + u.x * 30, from.y + u.y * 30, from.z + u.z * 30));
    const double exact = ExactRayBall(from, sweep.m_direction, centre, 1.5f);
    ASSERT_GT(exact, 0.0);
    mSweepHit hit;
    ASSERT_TRUE(SweepSphereSphere(mSphere(from, 0.5f), sweep, mSphere(centre, 1.0f), hit));
    EXPECT_NEAR(hit.m_fT, exact, 2e-5);
}

// Random grazing contacts a few to a hundred units away: each pass within a thousandth of the radius
// of a tangent, outside that band where rounding of the inputs alone decides hit or miss.
TEST(NearTangent, RandomGrazingContactsMatchTheDoubleSolve) {
    std::mt19937 rng(87);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f), unit(-1.0f, 1.0f), radius(0.2f, 2.0f),
        graze(0.95f, 0.999f), away(5.0f, 60.0f);
    Errors rays, spheres, segments;
    for (int i = 0; i < 3000; ++i) {
        const mVector3 centre(coord(rng), coord(rng), coord(rng) * 0.1f);
        mVector3 toward(unit(rng), unit(rng), unit(rng)), side(unit(rng), unit(rng), unit(rng)), from;
        toward.Normalize();
        from.SetAddScaled(centre, toward, -away(rng));
        side.SetAddScaled(side, toward, -side.Dot(toward));  // across the line of sight
        side.Normalize();
        const float r = radius(rng), miss = r * graze(rng);
        const mRay ray = Grazing(from, centre, side, miss, 1000.0f);
        const double exact = ExactRayBall(from, ray.m_direction, centre, r);
        if (exact <= 0.0) continue;
        mRayHit hit;
        bool inside;
        ASSERT_TRUE(RaySphereHit(ray, mSphere(centre, r), hit, inside)) << i;
        rays.Add(hit.m_fT, exact);
        // The same line as a sphere of a third of r sweeping past one of two thirds.
        const mSegment sweep(from,
                             mVector3(from.x + ray.m_direction.x * 1000, from.y + ray.m_direction.y * 1000,
                                      from.z + ray.m_direction.z * 1000));
        mSweepHit swept;
        if (SweepSphereSphere(mSphere(from, r / 3), sweep, mSphere(centre, r - r / 3), swept))
            spheres.Add(swept.m_fT, ExactRayBall(from, sweep.m_direction, centre, r / 3 + (r - r / 3)));
        // A segment through the centre across the ray's line, long enough to hold the contact.
        mVector3 across, a, b;
        across.Cross(ray.m_direction, side);
        across.Normalize();
        a.SetAddScaled(centre, across, 4.0f * r);
        b.SetAddScaled(centre, across, -4.0f * r);
        const double exactSegment = ExactSphereSegment(from, sweep.m_direction, r, a, b);
        if (exactSegment <= 0.0) continue;
        ASSERT_TRUE(SweepSphereSegment(mSphere(from, r), sweep, a, b, swept)) << i;
        segments.Add(swept.m_fT, exactSegment);
    }
    ASSERT_GT(rays.compared, 2000);
    ASSERT_GT(segments.compared, 2000);
    EXPECT_LT(rays.worst, 1e-4) << rays.compared;
    EXPECT_LT(spheres.worst, 1e-4) << spheres.compared;
    EXPECT_LT(segments.worst, 1e-4) << segments.compared;
}

}  // namespace
