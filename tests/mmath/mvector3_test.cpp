/*
 * Checks the vector types against hand-computed values, with most attention on the fourth lane w,
 * which some operations compute, some keep, some copy and some ignore. Inputs are mostly built
 * lane by lane with a telling w, and results are compared over four lanes where w matters or over
 * three where it doesn't. A tolerance of 0 is used where the arithmetic is exact in float, a small
 * one where rounding enters. Each test stands alone, but within a test a result vector is often
 * reused, so the order of its steps matters.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "common/logcapture.h"
#include "mtestutil.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Set with three values leaves w as it was, while copying, assignment and Set from a vector carry
// it along.
TEST(Vector3, ThreeValueSettersKeepTheFourthLaneAndCopiesMoveIt) {
    mVector3 plane = mLanes(0.0f, 0.0f, 1.0f, 7.5f);  // a plane's distance lives in w
    plane.Set(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(plane.w, 7.5f);
    mVector3 copy(plane);
    mVector3 assigned;
    assigned = plane;
    mVector3 set;
    set.Set(plane);
    // Compares raw bytes because operator== ignores w and would miss a lost distance.
    for (const mVector3* v : {&copy, &assigned, &set}) EXPECT_EQ(std::memcmp(v, &plane, 16), 0);
    EXPECT_EQ(mVector3(1.0f, 2.0f, 3.0f).w, 0.0f);
}

TEST(Vector3, LaneWiseArithmeticComputesAllFourLanes) {
    // Lane i holds i, 10i and 100i, so a swapped or skipped lane gives a visibly wrong number.
    const mVector3 a = mLanes(1.0f, 2.0f, 3.0f, 4.0f), b = mLanes(10.0f, 20.0f, 30.0f, 40.0f);
    const mVector3 c = mLanes(100.0f, 200.0f, 300.0f, 400.0f);
    mVector3 r;
    // One signature with three inputs serves all the operations; lambdas leave unneeded inputs
    // unnamed. The mBlend row fixes which side the weight belongs to: 0.25 * 1 + 0.75 * 10 = 7.75,
    // so it weighs the first vector, the reverse of Lerp.
    struct Case {
        const char* name;
        void (*apply)(mVector3&, const mVector3&, const mVector3&, const mVector3&);
        float want[4];
    } cases[] = {
        {"Add",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { o.Add(x, y); },
         {11, 22, 33, 44}},
        {"Sub",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { o.Sub(y, x); },
         {9, 18, 27, 36}},
        {"Mul",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { o.Mul(x, y); },
         {10, 40, 90, 160}},
        {"SetScaled",
         [](mVector3& o, const mVector3& x, const mVector3&, const mVector3&) { o.SetScaled(x, 2.0f); },
         {2, 4, 6, 8}},
        {"SetAddScaled",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) {
             o.SetAddScaled(x, y, 0.5f);
         },
         {6, 12, 18, 24}},
        {"SetWeightedSum2",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) {
             // First lane: 1 * 2 + 10 * 0.1 = 3.
             o.SetWeightedSum(x, 2, y, 0.1f);
         },
         {3, 6, 9, 12}},
        {"SetWeightedSum3",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3& z) {
             // First lane: 1 + 10 + 100 * 0.01 = 12.
             o.SetWeightedSum(x, 1, y, 1, z, 0.01f);
         },
         {12, 24, 36, 48}},
        {"Lerp",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { o.Lerp(x, y, 0.5f); },
         {5.5f, 11, 16.5f, 22}},
        {"mBlend",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { mBlend(0.25f, x, y, o); },
         {7.75f, 15.5f, 23.25f, 31}},
        {"SetMin",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { o.SetMin(y, x); },
         {1, 2, 3, 4}},
        {"SetMax",
         [](mVector3& o, const mVector3& x, const mVector3& y, const mVector3&) { o.SetMax(y, x); },
         {10, 20, 30, 40}},
    };
    for (const Case& k : cases) {
        // r still holds the previous case's result, so an operation that failed to write a lane
        // would leave a stale value there.
        k.apply(r, a, b, c);
        // The tolerance is for weights such as 0.1f and 0.01f, which have no exact binary form.
        EXPECT_TRUE(mNear4(r, k.want, 1e-5f)) << k.name;
    }
    r = a;
    r += b;
    r -= a;
    EXPECT_TRUE(mNear4(r, b, 0.0f));
    // First lane: 10 * 0.5 = 5, then 5 + 1 * 2 = 7.
    r.Scale(0.5f);
    r.AddScaled(a, 2.0f);
    const float want[4] = {7, 14, 21, 28};
    EXPECT_TRUE(mNear4(r, want, 0.0f));
    // A factor of 1 must land exactly on the argument.
    r.Lerp(a, 1.0f);
    EXPECT_TRUE(mNear4(r, a, 0.0f));
}

// Both behave like "a < b ? a : b" (or >): when the comparison is false, b is taken. So y gives 2
// although a holds NaN, and z gives NaN although a holds 1. Swapping the operands changes the
// result.
TEST(Vector3, MinAndMaxTakeTheSecondOperandOnEqualOrUnorderedLanes) {
    const mVector3 a = mLanes(0.0f, kNaN, 1.0f, 5.0f), b = mLanes(-0.0f, 2.0f, kNaN, 5.0f);
    mVector3 lo, hi;
    lo.SetMin(a, b);
    hi.SetMax(a, b);
    for (const mVector3* v : {&lo, &hi}) {
        EXPECT_TRUE(std::signbit(v->x));  // -0 from b
        EXPECT_EQ(v->y, 2.0f);
        EXPECT_TRUE(std::isnan(v->z));
    }
    mVector3 m = a;
    m.Min(b);
    // The in-place forms treat the object as the first operand. Bytes are compared since NaN never
    // equals itself and -0 equals 0.
    EXPECT_EQ(std::memcmp(&m, &lo, 16), 0);
    m = a;
    m.Max(b);
    EXPECT_EQ(std::memcmp(&m, &hi, 16), 0);
}

TEST(Vector3, NegationAbsAndCrossFollowTheirLaneRules) {
    const mVector3 v = mLanes(1.0f, -2.0f, 3.0f, 9.0f);
    // The destination's w of 5 differs from the source's 9, which shows that Negate copies w from
    // its source, sign unchanged.
    mVector3 r = mLanes(0.0f, 0.0f, 0.0f, 5.0f);
    r.Negate(v);
    EXPECT_TRUE(mNear4(r, mLanes(-1, 2, -3, 9), 0.0f));
    EXPECT_TRUE(mNear4((-v), mLanes(-1, 2, -3, 9), 0.0f));
    r = mLanes(1.0f, -2.0f, 3.0f, 5.0f);
    r.NegateSelf();
    EXPECT_TRUE(mNear4(r, mLanes(-1, 2, -3, 5), 0.0f));
    r.SetAbs(mLanes(-4.0f, 5.0f, -0.0f, -8.0f));
    // SetAbs keeps the destination's w: the 5 stays and the source's -8 is not used.
    EXPECT_TRUE(mNear4(r, mLanes(4, 5, 0, 5), 0.0f));
    // -0 compares equal to 0, so the cleared sign needs its own check.
    EXPECT_FALSE(std::signbit(r.z));
    r.Cross(mLanes(1.0f, 0.0f, 0.0f, 3.0f), mLanes(0.0f, 1.0f, 0.0f, 4.0f));
    // Cross writes 0 to w, replacing the 5 that was there.
    EXPECT_TRUE(mNear4(r, mLanes(0, 0, 1, 0), 0.0f));
    r.Cross(mVector3(2.0f, 3.0f, 4.0f), mVector3(5.0f, 6.0f, 7.0f));
    EXPECT_TRUE(mNear3(r, mVector3(-3.0f, 6.0f, -3.0f), 0.0f));
}

TEST(Vector3, DotLengthAndComparisonsIgnoreTheFourthLane) {
    // Counting w would add 100 * -5 to the dot product and make the vectors unequal.
    const mVector3 a = mLanes(1.0f, 2.0f, 2.0f, 100.0f), b = mLanes(1.0f, 2.0f, 2.0f, -5.0f);
    EXPECT_EQ(a.Dot(b), 9.0f);
    EXPECT_EQ(a.LengthSq(), 9.0f);
    EXPECT_EQ(a.Length(), 3.0f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_EQ(mVector3::DistanceSq(a, mLanes(4.0f, 6.0f, 2.0f, 0.0f)), 25.0f);
    EXPECT_EQ(mVector3::Distance(a, mLanes(4.0f, 6.0f, 2.0f, 0.0f)), 5.0f);
    EXPECT_TRUE(a.ApproxEqual(mLanes(1.00001f, 1.99999f, 2.0f, 0.0f), 0.0001f));
    EXPECT_FALSE(a.ApproxEqual(mLanes(1.001f, 2.0f, 2.0f, 100.0f), 0.0001f));
    // A NaN lane must fail even with a wide tolerance.
    EXPECT_FALSE(a.ApproxEqual(mLanes(kNaN, 2.0f, 2.0f, 100.0f), 1.0f));
    EXPECT_TRUE(mVector3(0.0f, 0.0f, 0.0f) == mVector3(-0.0f, 0.0f, 0.0f));
}

// Normalize returns the old length, taken from x, y and z, but divides w by it too: 2 / 5 = 0.4. A
// zero vector returns 0 and stays unchanged.
TEST(Vector3, NormalizeScalesAllFourLanesAndLeavesZeroAlone) {
    mVector3 zero = mLanes(0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_TRUE(mNear4(zero, mLanes(0, 0, 0, 2), 0.0f));
    mVector3 v = mLanes(3.0f, 0.0f, 4.0f, 2.0f);
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_TRUE(mNear4(v, mLanes(0.6f, 0.0f, 0.8f, 0.4f), 1e-7f));
    mVector3 tiny = mLanes(1e-15f, 0.0f, 0.0f, 0.0f);  // no epsilon
    // The square, about 1e-30, is still within normal float range, so the length doesn't vanish.
    EXPECT_GT(tiny.Normalize(), 0.0f);
    EXPECT_FLOAT_EQ(tiny.x, 1.0f);
}

TEST(Vector3, MajorAxisBreaksTiesTowardsXThenY) {
    // Codes 0 to 2 are positive x, y, z and 3 to 5 their negatives. Zero doesn't count as
    // positive, so the zero vector gives 3.
    struct {
        mVector3 v;
        int axis;
    } cases[] = {
        {mVector3(1, -1, 0), 0}, {mVector3(0, -2, 2), 4}, {mVector3(0, 0, 0), 3},  {mVector3(-5, 1, 2), 3},
        {mVector3(0, 3, 1), 1},  {mVector3(1, 1, 1), 0},  {mVector3(0, 0, -1), 5}, {mVector3(0.5f, 0, 2), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.GetMajorAxis(), c.axis) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(Vector3, HeadingAndPitchOfDirections) {
    // Angles are in degrees: heading 0 is +y and grows towards -x, pitch is positive towards +z. A
    // vertical direction has heading 0.
    struct {
        mVector3 dir;
        float heading, pitch;
    } cases[] = {
        {mVector3(0, 1, 0), 0, 0},   {mVector3(0, -1, 0), 180, 0},
        {mVector3(-1, 0, 0), 90, 0}, {mVector3(1, 0, 0), -90, 0},
        {mVector3(0, 0, 1), 0, 90},  {mVector3(0, 0.70710677f, -0.70710677f), 0, -45},
    };
    for (const auto& c : cases) {
        float h, p;
        c.dir.GetHeadingPitch(h, p);
        EXPECT_NEAR(h, c.heading, 1e-4f);
        EXPECT_NEAR(p, c.pitch, 1e-4f);
        EXPECT_NEAR(c.dir.GetPitch(), c.pitch, 1e-4f);
    }
    float h, p;
    mVector3(-0.0f, -1.0f, 0.0f).GetHeadingPitch(h, p);  // atan2 gives -180 here
    EXPECT_EQ(h, 180.0f);
    mVector3 d = mLanes(0.0f, 0.0f, 0.0f, 6.0f);
    d.SetHeadingPitch(30.0f, 20.0f);
    EXPECT_EQ(d.w, 6.0f);
    d.GetHeadingPitch(h, p);
    EXPECT_NEAR(h, 30.0f, 1e-4f);
    EXPECT_NEAR(p, 20.0f, 1e-4f);
    d.SetHeading(90.0f);
    // SetHeading drops the earlier pitch of 20, so z returns to 0.
    EXPECT_TRUE(mNear3(d, mVector3(-1.0f, 0.0f, 0.0f), 1e-6f));
    EXPECT_EQ(d.w, 6.0f);
}

TEST(Vector3, ConstantsAndIndexing) {
    EXPECT_TRUE(mNear4(mVector3::Zero(), mLanes(0, 0, 0, 0), 0.0f));
    EXPECT_TRUE(mVector3::UnitX() == mVector3(1, 0, 0));
    EXPECT_TRUE(mVector3::UnitY() == mVector3(0, 1, 0));
    EXPECT_TRUE(mVector3::UnitZ() == mVector3(0, 0, 1));
    mVector3 v = mLanes(1, 2, 3, 4);
    // Index 3 reaches w, and the write goes through to the member.
    v[3] = 8.0f;
    EXPECT_EQ(v[0] + v[1] + v[2], 6.0f);
    EXPECT_EQ(v.w, 8.0f);
}

TEST(Vector2And4, OperationsAndLayout) {
    const float raw[2] = {3.0f, 4.0f};
    mVector2 v(raw);
    EXPECT_EQ(v.Length(), 5.0f);
    EXPECT_EQ(v.LengthSq(), 25.0f);
    v += mVector2(1.0f, 1.0f);
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(v[1], 5.0f);
    mVector2 r;
    r.SetAdd(v, mVector2(1, 1));
    r.Scale(2.0f);
    EXPECT_EQ(r.x, 10.0f);
    r.SetScaled(v, 0.5f);
    r.AddScaled(mVector2(2, 2), 1.0f);
    // y is 5 * 0.5 + 2 = 4.5.
    EXPECT_EQ(r.y, 4.5f);
    r.SetAddScaled(mVector2(1, 1), mVector2(2, 4), 0.5f);
    EXPECT_EQ(r.x, 2.0f);
    EXPECT_EQ(r.y, 3.0f);
    r.Max(mVector2(5.0f, -1.0f));
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.y, 3.0f);
    mVector4 h(1, 2, 3, 4);
    h[3] = 5.0f;
    // Unlike mVector3, the four-lane dot product counts w: 1 + 2 + 3 + 5 = 11.
    EXPECT_EQ(h.Dot(mVector4(1, 1, 1, 1)), 11.0f);
    mRect rect;
    rect.Set(1, 2, 30, 40);
    EXPECT_EQ(rect.m_origin.y, 2.0f);
    EXPECT_EQ(rect.m_size.x, 30.0f);
}

TEST(Vector3, SixteenByteAlignedInArraysAndObjects) {
    // The leading char would push v off a 16-byte boundary if the type didn't demand alignment;
    // two Holders also check the padding at the end.
    struct Holder {
        char c;
        mVector3 v[3];
    } h[2];
    for (const Holder& x : h)
        for (const mVector3& v : x.v) EXPECT_EQ(reinterpret_cast<uintptr_t>(&v) % 16, 0u);
}

}  // namespace
