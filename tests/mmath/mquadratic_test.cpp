#include <gtest/gtest.h>

#include "mmath/mquadratic.h"

namespace {

TEST(Quadratic, SolveCases) {
    struct {
        float a, b, c;
        bool ok;
        float r1, r2;
    } cases[] = {
        {0, 0, 5, false, 0, 0},   {0, 2, -4, true, 2, 2},         {1, 0, -4, true, 2, -2},
        {1, 0, 4, false, 0, 0},   {1, -2, 1, true, 1, 1},         {-1, 0, 9, true, -3, 3},
        {2, -2, -4, true, 2, -1}, {0.000001f, 1, -3, true, 3, 3},
    };
    for (const auto& k : cases) {
        float r1 = 7, r2 = 7;
        EXPECT_EQ(SolveQuadratic(k.a, k.b, k.c, r1, r2), k.ok) << k.a << " " << k.b << " " << k.c;
        EXPECT_FLOAT_EQ(r1, k.r1);
        EXPECT_FLOAT_EQ(r2, k.r2);
    }
}

TEST(Quadratic, SmallestNonNegativeRoot) {
    struct {
        float a, b, c;
        bool ok;
        float out;
    } cases[] = {
        {1, 0, 4, false, 0},  // no real root
        {1, 5, 6, false, 0},  // -2 and -3
        {1, -5, 6, true, 2},  // 2 and 3
        {1, 0, -4, true, 2},  // -2 and 2
        {1, -3, 0, true, 0},  // 0 and 3
        {0, 2, -4, true, 2},  // linear
        {0, 2, 4, false, 0},  // linear, negative
    };
    for (const auto& k : cases) {
        float out = 7;
        EXPECT_EQ(SmallestNonNegativeRoot(k.a, k.b, k.c, out), k.ok) << k.a << " " << k.b << " " << k.c;
        EXPECT_FLOAT_EQ(out, k.out);
    }
}

}  // namespace
