/*
 * Tests three ways of producing a value over time: B-spline segments over a row of points, a
 * filter that moves a value towards a target under acceleration limits, and periodic waves. The
 * spline tests pass the row as a pointer, a count and a byte stride, and check how indices past
 * its ends are clamped. The filter carries its velocity between calls through dy, so its tests
 * feed y and dy back in. Bad arguments are expected to log an assertion and still return.
 */
#include <vector>

#include "common/logcapture.h"
#include "mmath/mbspline.h"
#include "mmath/mfilter.h"
#include "mmath/mwave.h"
#include "mtestutil.h"

namespace {

// At either end of a segment one outer weight is zero, so three points decide the curve there.
// That is what lets neighbouring segments join.
TEST(BSpline, WeightsAtTheSegmentEnds) {
    float w[4];
    mBSpline::GetWeights(0.0f, w);
    const float at0[4] = {1.0f / 6, 4.0f / 6, 1.0f / 6, 0.0f};
    EXPECT_TRUE(mNear4(w, at0, 1e-7f));
    mBSpline::GetWeights(1.0f, w);
    const float at1[4] = {0.0f, 1.0f / 6, 4.0f / 6, 1.0f / 6};
    EXPECT_TRUE(mNear4(w, at1, 1e-7f));
    for (float t : {0.1f, 0.37f, 0.5f, 0.9f}) {
        mBSpline::GetWeights(t, w);
        // Weights that sum to 1 make the curve move along when all its control points are shifted
        // by the same amount.
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-6f) << t;
    }
}

// Control points with single-bit coordinates show which points a segment used.
struct Points {
    // The extra member makes the stride larger than a vector, so code that stepped by
    // sizeof(mVector3) would read wrong points.
    struct Item {
        mVector3 p;
        int tag;  // padding that the stride skips
    };
    Item items[4];
    Points() {
        // The x values are 1, 2, 4 and 8.
        for (int i = 0; i < 4; ++i) items[i] = {mLanes(float(1 << i), 0.0f, 0.0f, 0.0f), -1};
    }
};

TEST(BSpline, SegmentsClampTheirIndicesToTheRow) {
    Points pts;
    // With every weight at 1, out.x is the plain sum of the points used, counting a repeated point
    // each time.
    const float ones[4] = {1, 1, 1, 1};
    mVector3 out;
    // i = 0 uses points 0, 0, 0, 1; i = 4 uses 2, 3, 3, 3.
    mBSpline::Evaluate(0, ones, &pts.items[0].p, 4, sizeof(Points::Item), out);
    EXPECT_EQ(out.x, 1 + 1 + 1 + 2);
    mBSpline::Evaluate(4, ones, &pts.items[0].p, 4, sizeof(Points::Item), out);
    EXPECT_EQ(out.x, 4 + 8 + 8 + 8);
    // Segment i uses points i - 2 to i + 1, so i = 2 needs no clamping in a row of four.
    mBSpline::Evaluate(2, ones, &pts.items[0].p, 4, sizeof(Points::Item), out);
    EXPECT_EQ(out.x, 1 + 2 + 4 + 8);
}

TEST(BSpline, CurveRunsFromTheFirstPointToTheLast) {
    std::vector<mVector3> row = {mVector3(0, 0, 0), mVector3(1, 2, 0), mVector3(3, 2, 1), mVector3(4, 0, 1)};
    const int n = int(row.size());
    mVector3 start = mLanes(0, 0, 0, 0), end = mLanes(0, 0, 0, 0);
    mBSpline::Evaluate(mBSpline::Begin(), 0.0f, row.data(), n, sizeof(mVector3), start);
    // The last segment uses points n - 2, n - 1, n - 1, n - 1 with weights 0, 1/6, 4/6, 1/6 at t =
    // 1, which adds up to exactly the last point.
    mBSpline::Evaluate(mBSpline::End(n) - 1, 1.0f, row.data(), n, sizeof(mVector3), end);
    EXPECT_TRUE(mNear3(start, row.front(), 1e-6f));
    EXPECT_TRUE(mNear3(end, row.back(), 1e-6f));
    // Consecutive segments join: the end of segment i is the start of i + 1.
    for (int i = 0; i < n; ++i) {
        // With i = n - 1 the partner is segment n, the last one: n points give n + 1 segments.
        mVector3 a = mLanes(0, 0, 0, 0), b = mLanes(0, 0, 0, 0);
        mBSpline::Evaluate(i, 1.0f, row.data(), n, sizeof(mVector3), a);
        mBSpline::Evaluate(i + 1, 0.0f, row.data(), n, sizeof(mVector3), b);
        EXPECT_TRUE(mNear3(a, b, 1e-6f)) << i;
    }
}

TEST(BSpline, OutOfRangeSegmentsAndEmptyRowsAssertAndStayInBounds) {
    Points pts;
    const float ones[4] = {1, 1, 1, 1};
    {
        cLogCapture log;
        mVector3 out;
        mBSpline::Evaluate(5, ones, &pts.items[0].p, 4, sizeof(Points::Item), out);
        // The argument is the text of the asserted expression, so its spacing has to match too.
        EXPECT_TRUE(log.Asserted("i >= Begin( ) && i < End( numControlPoints )"));
        EXPECT_EQ(out.x, 8 + 8 + 8 + 8);  // clamped to the last point
        mBSpline::Evaluate(-3, ones, &pts.items[0].p, 4, sizeof(Points::Item), out);
        // All four indices clamp to point 0, whose x is 1.
        EXPECT_EQ(out.x, 4);
    }
    {
        cLogCapture log;
        mVector3 out = mLanes(5, 5, 5, 5);
        mBSpline::Evaluate(0, 0.5f, nullptr, 0, sizeof(mVector3), out);
        EXPECT_TRUE(log.Asserted("numControlPoints > 0"));
        // An empty row yields zero in x, y and z, without touching the null pointer, and leaves
        // the fourth lane as the caller had it.
        EXPECT_TRUE(mNear4(out, mLanes(0, 0, 0, 5), 0.0f));
    }
}

TEST(AccelFilter, AtRestOnTheTargetStaysExactly) {
    cLogCapture log;
    // Both the distance and the speed are tiny but not zero; the filter must snap to the target
    // and clear dy, or the value would keep creeping.
    float dy = 0.000001f;
    EXPECT_EQ(mAccelFilter(0.5f, 1.0f, 1.0f, 5.0f, 10.000001f, dy, 10.0f), 10.0f);
    EXPECT_EQ(dy, 0.0f);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(AccelFilter, AcceleratesThenOvershootsWhenBrakingIsTooWeak) {
    float y = 0.0f, dy = 0.0f;
    const float wantY[] = {1, 3, 6, 10, 13};
    const float wantDy[] = {1, 2, 3, 4, 3};
    // The velocity is updated first and then added to y. It grows by 1 a call until y reaches 10
    // at speed 4; braking by 1 leaves speed 3, which carries y on to 13.
    for (int i = 0; i < 5; ++i) {
        y = mAccelFilter(0.0f, 1.0f, 1.0f, 5.0f, y, dy, 10.0f);
        EXPECT_EQ(y, wantY[i]) << i;
        EXPECT_EQ(dy, wantDy[i]) << i;
    }
}

TEST(AccelFilter, SmoothingSpeedLimitAndStrongBrakes) {
    // Gentle smoothing wins over the accelerated velocity while it points the same way.
    float dy = 0.0f;
    // A smoothing of 0.9 covers a tenth of the remaining distance: 0.1 * 10 = 1, far below what an
    // acceleration of 100 allows.
    EXPECT_FLOAT_EQ(mAccelFilter(0.9f, 100.0f, 100.0f, 50.0f, 0.0f, dy, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(dy, 1.0f);
    // The speed never exceeds dyMax.
    dy = 0.0f;
    EXPECT_EQ(mAccelFilter(0.0f, 100.0f, 100.0f, 2.0f, 0.0f, dy, -10.0f), -2.0f);
    EXPECT_EQ(dy, -2.0f);
    // Strong brakes stop on the target.
    dy = 4.0f;
    // y is already on the target with speed 4; a braking limit of 10 can remove all of it in one
    // call.
    EXPECT_EQ(mAccelFilter(0.0f, 1.0f, 10.0f, 5.0f, 10.0f, dy, 10.0f), 10.0f);
    EXPECT_EQ(dy, 0.0f);
}

TEST(AccelFilter, BadLimitsAssert) {
    cLogCapture log;
    float dy = 0.0f;
    // Both limits are zero in one call, so the first assertion must not prevent the second check.
    // The result is not looked at.
    mAccelFilter(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, dy, 10.0f);
    EXPECT_TRUE(log.Asserted("maxAccel > 0.0f"));
    EXPECT_TRUE(log.Asserted("dyMax > 0.0f"));
}

// The defaults leave the bare shape: no offset, unit amplitude, one period per unit of time.
mWave Wave(uint32_t type, float base = 0.0f, float amplitude = 1.0f, float phase = 0.0f,
           float frequency = 1.0f) {
    mWave w;
    w.m_fBase = base;
    w.m_fAmplitude = amplitude;
    w.m_fPhase = phase;
    w.m_fFrequency = frequency;
    w.m_nType = type;
    return w;
}

TEST(Wave, ShapesAtKnownTimes) {
    // The result is base + amplitude * shape(time * frequency + phase). For the shifted saw, 0.25
    // + 0.5 = 0.75 and 2 + 4 * 0.75 = 5. The saw keeps the sign of negative time, so -0.25 stays
    // -0.25 and does not wrap to 0.75. An unknown type such as 42 returns the base alone.
    struct {
        mWave wave;
        float time, want;
    } cases[] = {
        {Wave(mWave::WAVE_TRI), 0.0f, -1.0f},
        {Wave(mWave::WAVE_TRI), 0.5f, 1.0f},
        {Wave(mWave::WAVE_TRI), 0.25f, 0.0f},
        {Wave(mWave::WAVE_TRI), 0.75f, 0.0f},
        {Wave(mWave::WAVE_SQR), 0.25f, 1.0f},
        {Wave(mWave::WAVE_SQR), 0.5f, -1.0f},
        {Wave(mWave::WAVE_SAW), -0.25f, -0.25f},
        {Wave(mWave::WAVE_SAW), 1.25f, 0.25f},
        {Wave(mWave::WAVE_INVSAW), 0.25f, 0.75f},
        {Wave(mWave::WAVE_SIN), 0.25f, 1.0f},
        {Wave(mWave::WAVE_SIN, 0.0f, 1.0f, 0.0f, 2.0f), 0.125f, 1.0f},
        {Wave(mWave::WAVE_ZERO, 3.0f, 5.0f), 0.3f, 3.0f},
        {Wave(mWave::WAVE_ONE, 3.0f, 5.0f), 0.3f, 8.0f},
        {Wave(mWave::WAVE_SAW, 2.0f, 4.0f, 0.5f, 1.0f), 0.25f, 5.0f},
        {Wave(42, 3.0f, 5.0f), 0.3f, 3.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.wave.Evaluate(c.time), c.want, 1e-6f) << c.wave.GetTypeName() << " at " << c.time;
}

TEST(Wave, IncFollowsSawAndNamesMatchTheTypes) {
    // The odd step lands at varied places within the periods, on both sides of zero.
    for (float t = -3.0f; t < 3.0f; t += 0.173f)
        EXPECT_EQ(Wave(mWave::WAVE_INC).Evaluate(t), Wave(mWave::WAVE_SAW).Evaluate(t)) << t;
    const char* names[] = {"Zero", "One", "Sin", "Tri", "Sqr", "Saw", "InvSaw", "Inc"};
    // The index is the numeric type, so reordering the type constants would break this.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_STREQ(Wave(i).GetTypeName(), names[i]);
    // The first number past the names and the largest one must both be handled without indexing a
    // name.
    EXPECT_STREQ(Wave(8).GetTypeName(), "");
    EXPECT_STREQ(Wave(0xFFFFFFFFu).GetTypeName(), "");
}

}  // namespace
