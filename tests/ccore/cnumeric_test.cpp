#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ccore/cnumeric.h"

namespace {

// Ordered by value only, so equal values can be told apart by their tag.
struct cTagged {
    int value;
    char tag;
    bool operator<(const cTagged& o) const { return value < o.value; }
    bool operator>(const cTagged& o) const { return value > o.value; }
};

const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Numeric, MinMaxGiveTheSecondOnEqualOrUnordered) {
    EXPECT_EQ(Min(cTagged{3, 'a'}, cTagged{3, 'b'}).tag, 'b');
    EXPECT_EQ(Max(cTagged{3, 'a'}, cTagged{3, 'b'}).tag, 'b');
    EXPECT_EQ(Min(cTagged{2, 'a'}, cTagged{3, 'b'}).tag, 'a');
    EXPECT_EQ(Max(cTagged{4, 'a'}, cTagged{3, 'b'}).tag, 'a');
    EXPECT_TRUE(std::isnan(Min(1.0f, NaN)));
    EXPECT_EQ(Min(NaN, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(Max(1.0f, NaN)));
    EXPECT_EQ(Max(NaN, 1.0f), 1.0f);
    EXPECT_EQ(Min<int16_t>(-5, 7), -5);
    EXPECT_EQ(Max<uint8_t>(200, 7), 200);
}

TEST(Numeric, Clamp) {
    EXPECT_EQ(Clamp(5, 0, 10), 5);
    EXPECT_EQ(Clamp(-1, 0, 10), 0);
    EXPECT_EQ(Clamp(10, 0, 10), 10);
    EXPECT_EQ(Clamp(11, 0, 10), 10);
    EXPECT_TRUE(std::isnan(Clamp(NaN, 0.0f, 10.0f)));
    EXPECT_EQ(Clamp(20.0f, NaN, 10.0f), 10.0f);  // a NaN bound is ignored
    EXPECT_EQ(Clamp(-20.0f, 0.0f, NaN), 0.0f);
    // lo is tested first: with lo > hi, x <= lo gives lo and everything else hi.
    EXPECT_EQ(Clamp(5, 8, 2), 8);
    EXPECT_EQ(Clamp(9, 8, 2), 2);
}

TEST(Numeric, ClampAngle) {
    struct Case {
        float a, lo, hi, expected;
    };
    const Case cases[] = {
        {-175, 170, -170, -175}, {-100, 170, -170, -170}, {-190, 170, -170, -180}, {0, 170, -170, 170},
        {10, 170, -170, 170},    {175, 170, -170, 175},   {190, 170, -170, 180},   {-40, -30, 30, -30},
        {40, -30, 30, 30},       {12, -30, 30, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampAngle(c.a, c.lo, c.hi), c.expected) << c.a << " " << c.lo;
    EXPECT_EQ(ClampAngle(200.0f, NaN, -170.0f), -170.0f);  // a NaN bound means a plain clamp
}

TEST(Numeric, Swap) {
    int a = 1, b = 2;
    Swap(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    Swap(a, a);
    EXPECT_EQ(a, 2);
    struct alignas(16) cVec4 {
        float f[4];
    } v{{1, 2, 3, 4}}, w{{5, 6, 7, 8}};
    Swap(v, w);
    EXPECT_EQ(v.f[0], 5);
    EXPECT_EQ(w.f[3], 4);
}

// Truncation toward zero that stays defined for NaN and values beyond the 32-bit range.
TEST(Numeric, TruncateToIntSaturates) {
    struct Case {
        float value;
        int32_t expected;
    };
    const Case cases[] = {{2.9f, 2},
                          {-2.9f, -2},
                          {-0.5f, 0},
                          {std::nanf(""), 0},
                          {3e9f, INT32_MAX},
                          {-3e9f, INT32_MIN},
                          {2147483648.0f, INT32_MAX},
                          {-2147483648.0f, INT32_MIN},
                          {std::numeric_limits<float>::infinity(), INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

}  // namespace
