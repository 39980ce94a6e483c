/*
 * Runs the scalar math helpers over tables of inputs with known answers and checks both the
 * returned value and the warning that a bad input logs. Each table row opens its own cLogCapture,
 * so messages from one row cannot satisfy or spoil the next. Exact comparison is used where the
 * result must match to the last bit, and a small tolerance where trigonometry rounds.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "mmath/mscalar.h"

namespace {

// Restores the previous value, not simply true, when the scope ends, even if an assertion leaves
// the test early; the flag is global and would otherwise stay off for later tests.
struct ReportsOff {
    ReportsOff() : m_bWas(gc_bReportEnabled) { gc_bReportEnabled = false; }
    ~ReportsOff() { gc_bReportEnabled = m_bWas; }
    bool m_bWas;
};

// Inputs slightly beyond 1 in size are clamped silently: -1.001 gives 180 without a message, while
// 1.01 also clamps but logs.
TEST(Scalar, CheckedInverseTrigReportsOnlyBeyondTheSlack) {
    struct {
        float (*fn)(float);
        float x, want;
        const char* report;  // null: none
    } cases[] = {
        {mAcos, 1.0005f, 0.0f, nullptr},
        {mAcos, 1.01f, 0.0f, "Value out of range for acos"},
        {mAcos, -1.001f, 180.0f, nullptr},
        {mAcos, 0.5f, 60.0f, nullptr},
        {mAsin, -2.0f, -90.0f, "Value out of range for asin"},
        {mAsin, 1.0009f, 90.0f, nullptr},
        {mAsin, 0.5f, 30.0f, nullptr},
        {mAcosRad, -3.0f, 3.14159274f, "Value out of range for acos"},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        EXPECT_NEAR(c.fn(c.x), c.want, 2e-5f) << c.x;
        if (c.report) {
            // This must be an ASSERT, because the lines below index the first entry.
            ASSERT_EQ(log.Lines().size(), 1u) << c.x;
            EXPECT_EQ(log.Lines()[0].text, c.report);
            EXPECT_EQ(log.Lines()[0].level, LOG_WARNING);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.x;
        }
    }
}

TEST(Scalar, ResultsDoNotDependOnReporting) {
    float asinOn, wrapOn;
    {
        cLogCapture reported;
        asinOn = mAsin(-2.0f);
        wrapOn = mWrapHeading(600.0f);
        // One report from each of the two calls.
        EXPECT_EQ(reported.Lines().size(), 2u);
    }
    ReportsOff off;
    cLogCapture log;
    EXPECT_EQ(mAsin(-2.0f), asinOn);
    EXPECT_EQ(mAcos(7.0f), 0.0f);
    EXPECT_EQ(mWrapHeading(600.0f), wrapOn);
    // 0 - 500 = -500, and one added turn gives -140.
    EXPECT_EQ(mHeadingDelta(500.0f, 0.0f), -140.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Scalar, WrapHeadingAddsOrRemovesOneTurn) {
    struct {
        float a, want;
        // Set where one turn is not enough: 600 - 360 = 240 is still above 180, while 540 - 360 =
        // 180 is a valid end of the range.
        bool report;
    } cases[] = {
        {600, 240, true},   {540, 180, false},  {-180, -180, false}, {180, 180, false},
        {190, -170, false}, {-190, 170, false}, {-600, -240, true},  {0, 0, false},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        EXPECT_EQ(mWrapHeading(c.a), c.want) << c.a;
        EXPECT_EQ(log.Contains("Heading out of range", LOG_WARNING), c.report) << c.a;
    }
}

TEST(Scalar, HeadingDeltaIsTheSignedShortTurn) {
    struct {
        float a, b, want;
        // The delta is b - a, brought back by one turn: -170 - 170 = -340 becomes 20. A difference
        // of exactly 180 or -180 keeps its sign.
        bool report;
    } cases[] = {
        {170, -170, 20, false}, {-170, 170, -20, false}, {10, -170, -180, false}, {0, 180, 180, false},
        {-90, 90, 180, false},  {30, 50, 20, false},     {200, 0, 160, true},     {0, 250, -110, false},
    };
    for (const auto& c : cases) {
        cLogCapture log;
        EXPECT_EQ(mHeadingDelta(c.a, c.b), c.want) << c.a << " " << c.b;
        EXPECT_EQ(log.Contains("Heading out of range"), c.report) << c.a;
    }
}

TEST(Scalar, SignRoundingAndBlends) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(mSign(0.0f), 1.0f);
    EXPECT_EQ(mSign(-0.0f), 1.0f);
    EXPECT_EQ(mSign(nan), 1.0f);
    EXPECT_EQ(mSign(-3.0f), -1.0f);
    struct {
        float x;
        int want;
    } rounds[] = {{-2.5f, -3}, {2.5f, 3}, {-0.4f, 0}, {0.49f, 0}, {1.5f, 2}, {-1.49f, -1}};
    // Halves round away from zero, on both sides.
    for (const auto& r : rounds) EXPECT_EQ(mRoundToInt(r.x), r.want) << r.x;
    // NaN and values too large for an int share one result.
    EXPECT_EQ(mRoundToInt(nan), INT32_MIN);
    EXPECT_EQ(mRoundToInt(1e20f), INT32_MIN);
    // 4 + 0.25 * (8 - 4) = 5, whereas mBlend below computes 0.25 * 4 + 0.75 * 8 = 7.
    EXPECT_EQ(mLerp(0.25f, 4.0f, 8.0f), 5.0f);
    EXPECT_EQ(mBlend(0.25f, 4.0f, 8.0f), 7.0f);  // the weight belongs to the first value
    EXPECT_EQ(mBlend(0.0f, 4.0f, 8.0f), 8.0f);
    EXPECT_TRUE(mApproxEqual(1.0f, 1.00001f, 0.0001f));
    EXPECT_FALSE(mApproxEqual(1.0f, 1.001f, 0.0001f));
    EXPECT_TRUE(mApproxZero(-0.00001f, 0.00001f));
    EXPECT_EQ(mSquare(-3.0f), 9.0f);
    EXPECT_EQ(mInvSqrt(4.0f), 0.5f);
}

TEST(Scalar, TrigonometryInDegrees) {
    EXPECT_NEAR(mSin(30.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(mCos(60.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(mTan(45.0f), 1.0f, 1e-6f);
    float s, c;
    mSinCos(90.0f, s, c);
    EXPECT_NEAR(s, 1.0f, 1e-7f);
    EXPECT_NEAR(c, 0.0f, 1e-6f);
    EXPECT_NEAR(mAtan(1.0f), 45.0f, 1e-5f);
    // The first argument is y, so y = 1 and x = -1 lie in the second quadrant.
    EXPECT_NEAR(mAtan2(1.0f, -1.0f), 135.0f, 1e-4f);
    EXPECT_EQ(mDegToRad(180.0f), 180.0f * 0.017453292f);
    EXPECT_EQ(mRadToDeg(1.0f), 57.29578f);
}

}  // namespace
