// Boxes: emptiness, growth, queries, containment and transforms, with the SSE box
// kernels held against the plain ones.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "common/logcapture.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mtestutil.h"

namespace {

// Hands the corners on without sorting them, which lets the cases below build inverted boxes.
mBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return mBox(mVector3(x0, y0, z0), mVector3(x1, y1, z1));
}

TEST(Box, EmptinessNeedsAllThreeAxesInverted) {
    mBox box = Box(1, 1, 1, 2, 2, 2);
    box.SetEmpty();
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(mBox().IsEmpty());
    // An empty box has its minimum at mFLOAT_MAX and its maximum at -mFLOAT_MAX, so the first
    // point replaces both bounds on each axis and the box shrinks to that point.
    box.AddPoint(mVector3(1, 2, 3));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.m_min, mVector3(1, 2, 3));
    EXPECT_EQ(box.m_max, mVector3(1, 2, 3));

    // One or two inverted axes do not make a box empty. The comparison is strict as well: a box
    // whose corners coincide still holds one point.
    struct {
        mBox box;
        bool empty;
    } cases[] = {
        {Box(0, 0, 0, -1, 5, 5), false},  // only x inverted
        {Box(0, 0, 0, -1, -1, 5), false},
        {Box(0, 0, 0, -1, -1, -1), true},
        {Box(0, 0, 0, 0, 0, 0), false},  // a point
    };
    for (const auto& c : cases) EXPECT_EQ(c.box.IsEmpty(), c.empty) << c.box.m_max.x << c.box.m_max.y;
}

TEST(Box, SetEmptyKeepsTheFourthLanes) {
    // The fourth lanes get two different values, so that a lane overwritten or swapped between the
    // corners would show.
    mBox box(mLanes(0, 0, 0, 7), mLanes(1, 1, 1, 9));
    box.SetEmpty();
    EXPECT_EQ(box.m_min.w, 7.0f);
    EXPECT_EQ(box.m_max.w, 9.0f);
    EXPECT_EQ(box.m_min.x, mFLOAT_MAX);
    EXPECT_EQ(box.m_max.z, -mFLOAT_MAX);
}

TEST(Box, GrowthAndMerging) {
    // The extra floats make the stride differ from the size of a point. A walk over tightly packed
    // points would read the zeros in extra as a point and never reach the third vertex, giving a
    // maximum x of 1 instead of 2.
    struct alignas(16) Vertex {
        mVector3 p;
        float extra[4];
    } verts[3] = {{mVector3(1, 5, -2), {}}, {mVector3(-3, 0, 4), {}}, {mVector3(2, 2, 2), {}}};
    mBox box;
    box.AddPoints(3, &verts[0].p, sizeof(Vertex));
    EXPECT_EQ(box.m_min, mVector3(-3, 0, -2));
    EXPECT_EQ(box.m_max, mVector3(2, 5, 4));

    mBox merged = Box(0, 0, 0, 1, 1, 1);
    merged.Merge(mBox());  // empty adds nothing
    EXPECT_EQ(merged.m_max, mVector3(1, 1, 1));
    // Each axis is merged on its own: the minimum moves only in x, to -1, and the maximum only in
    // y, to 3.
    merged.Merge(Box(-1, 0.5f, 0.5f, 0.5f, 3, 0.5f));
    EXPECT_EQ(merged.m_min, mVector3(-1, 0, 0));
    EXPECT_EQ(merged.m_max, mVector3(1, 3, 1));
    mBox empty;
    empty.Merge(Box(2, 2, 2, 3, 3, 3));  // an empty box becomes a copy
    EXPECT_EQ(empty.m_min, mVector3(2, 2, 2));

    // Both corners move outwards by the full amount: (-1, 0, 0) less (1, 2, 3) gives (-2, -2, -3),
    // and (1, 3, 1) plus it gives (2, 5, 4).
    merged.Grow(mLanes(1, 2, 3, 0));
    EXPECT_EQ(merged.m_min, mVector3(-2, -2, -3));
    EXPECT_EQ(merged.m_max, mVector3(2, 5, 4));
}

TEST(Box, SizeCentreRadiusAndCorners) {
    const mBox box = Box(-1, 0, 2, 3, 4, 4);
    mVector3 size, centre;
    box.GetSize(size);
    box.GetCenter(centre);
    EXPECT_EQ(size, mVector3(4, 4, 2));
    EXPECT_EQ(centre, mVector3(1, 2, 3));
    // The radius is half the diagonal: the size (4, 4, 2) has length sqrt(36) = 6, so 3.
    EXPECT_FLOAT_EQ(box.GetRadius(), 3.0f);

    mVector3 corners[8];
    // The corner index works as three bits, where a set bit picks the maximum: bit 0 for z, bit 1
    // for y and bit 2 for x. Index 4 is therefore maximum x with minimum y and z.
    box.GetCorners(corners);
    EXPECT_EQ(corners[0], box.m_min);
    EXPECT_EQ(corners[1], mVector3(-1, 0, 4));
    EXPECT_EQ(corners[2], mVector3(-1, 4, 2));
    EXPECT_EQ(corners[4], mVector3(3, 0, 2));
    EXPECT_EQ(corners[7], box.m_max);
}

TEST(Box, ExtremePointsFollowTheNormalsSigns) {
    const mBox box = Box(-1, -2, -3, 1, 2, 3);
    mVector3 nearP, farP;
    // Each axis is chosen separately. A component >= 0 gives near the minimum and far the maximum,
    // and the negative y swaps them, so near gets y = 2.
    box.GetExtremePoints(mVector3(1, -1, -0.0f), nearP, farP);  // -0 counts as >= 0
    EXPECT_EQ(nearP, mVector3(-1, 2, -3));
    EXPECT_EQ(farP, mVector3(1, -2, 3));
    // near minimises and far maximises n . p over the corners
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1, 1);
    mVector3 corners[8];
    box.GetCorners(corners);
    for (int i = 0; i < 50; ++i) {
        const mVector3 n(dist(rng), dist(rng), dist(rng));
        box.GetExtremePoints(n, nearP, farP);
        for (const mVector3& c : corners) {
            // No tolerance is used, since the extreme points take their coordinates from the same
            // two box corners as the corners they are compared with.
            EXPECT_LE(n.Dot(nearP), n.Dot(c));
            EXPECT_GE(n.Dot(farP), n.Dot(c));
        }
    }
}

TEST(Box, ContainsPointAndClamp) {
    const mBox box = Box(0, 0, 0, 2, 2, 2);
    // The faces belong to the box. Clamping works per axis and leaves a contained point alone:
    // (-5, 7, 1) has x raised to 0, y lowered to 2 and z kept.
    struct {
        mVector3 p;
        mVolume want;
        mVector3 clamped;
    } cases[] = {
        {mVector3(1, 1, 1), mVolume::FULL, mVector3(1, 1, 1)},
        {mVector3(2, 1, 1), mVolume::FULL, mVector3(2, 1, 1)},  // on a face
        {mVector3(0, 0, 2), mVolume::FULL, mVector3(0, 0, 2)},  // a corner
        {mVector3(2.001f, 1, 1), mVolume::NONE, mVector3(2, 1, 1)},
        {mVector3(-5, 7, 1), mVolume::NONE, mVector3(0, 2, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.ContainsPoint(c.p), c.want) << c.p.x << " " << c.p.y;
        mVector3 out;
        box.ClampPoint(c.p, out);
        EXPECT_EQ(out, c.clamped);
    }
}

TEST(Box, ClassifyBoxes) {
    const mBox box = Box(0, 0, 0, 4, 4, 4);
    // The result is one-sided: FULL means that the other box lies within this one, and the reverse
    // gives only PARTIAL. Touching at x = 4 still counts as contact, while a gap of 0.01 gives
    // NONE.
    struct {
        mBox other;
        mVolume want;
    } cases[] = {
        {Box(1, 1, 1, 2, 2, 2), mVolume::FULL},
        {Box(0, 0, 0, 4, 4, 4), mVolume::FULL},     // equal
        {Box(4, 0, 0, 6, 4, 4), mVolume::PARTIAL},  // sharing a face
        {Box(3, 3, 3, 5, 5, 5), mVolume::PARTIAL},
        {Box(-1, -1, -1, 5, 5, 5), mVolume::PARTIAL},  // this inside the other
        {Box(4.01f, 0, 0, 6, 4, 4), mVolume::NONE},
        {Box(1, 1, -3, 2, 2, -0.5f), mVolume::NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(box.Classify(c.other), c.want) << c.other.m_min.x;
}

TEST(Box, ClassifySphereTestsTheCentreForFull) {
    const mBox box = Box(0, 0, 0, 2, 2, 2);
    // With the centre outside, the distance to the box decides, and a distance equal to the radius
    // is still contact. From (3, 3, 3) the squared distance to the corner is 3; 1.74 squared is
    // 3.03 and reaches it, 1.73 squared is 2.99 and does not.
    struct {
        mVector3 centre;
        float r;
        mVolume want;
    } cases[] = {
        {mVector3(1, 1, 1), 0.1f, mVolume::FULL},
        {mVector3(2, 1, 1), 50.0f, mVolume::FULL},  // on a face: FULL though most lies outside
        {mVector3(3, 1, 1), 1.0f, mVolume::PARTIAL},
        {mVector3(3, 1, 1), 0.99f, mVolume::NONE},
        {mVector3(3, 3, 3), 1.74f, mVolume::PARTIAL},  // the corner at sqrt(3)
        {mVector3(3, 3, 3), 1.73f, mVolume::NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(box.ClassifySphere(mSphere(c.centre, c.r)), c.want) << c.r;
}

TEST(Box, FromSphere) {
    mBox box;
    box.SetFromSphere(mSphere(mVector3(1, 2, 3), 2));
    EXPECT_EQ(box.m_min, mVector3(-1, 0, 1));
    EXPECT_EQ(box.m_max, mVector3(3, 4, 5));
    // A default sphere has to give an inverted box. One collapsed to a point would not pass as
    // empty.
    box.SetFromSphere(mSphere());
    EXPECT_TRUE(box.IsEmpty());
}

// The fixed pitch and roll make the rotation mix all three axes, whatever heading is passed.
mMatrix4 Placement(float heading, const mVector3& pos) {
    mMatrix4 m;
    m.SetHeadingPitchRoll(heading, 20.0f, -35.0f);
    m.m_pos = pos;
    return m;
}

TEST(Box, TransformHoldsEveryMovedCorner) {
    const mBox box = Box(-1, -2, 0, 3, 1, 5);
    const mMatrix4 m = Placement(30.0f, mVector3(10, -4, 2));
    mBox moved;
    moved.Transform(box, m);
    mVector3 corners[8];
    box.GetCorners(corners);
    for (const mVector3& c : corners) {
        mVector3 p;
        p.Transform(c, m);
        for (int i = 0; i < 3; ++i) {
            // The small allowance covers rounding. This loop shows only that the moved box is
            // large enough; the quarter turn below shows that it is also tight.
            EXPECT_LE(moved.m_min[i], p[i] + 1e-4f);
            EXPECT_GE(moved.m_max[i], p[i] - 1e-4f);
        }
    }
    // A quarter turn is exact: the box turns into the box of its turned corners.
    mMatrix4 quarter;
    // The turn takes (x, y) to (-y, x). The box of 2 by 1 then spans x from -1 to 0 and y from 0
    // to 2, and the offset of 1 moves these to 0 to 1 and 1 to 3.
    quarter.SetHeading(90.0f);
    quarter.m_pos = mVector3(1, 1, 1);
    moved.Transform(Box(0, 0, 0, 2, 1, 1), quarter);
    EXPECT_TRUE(mNear3(moved.m_min, mVector3(0, 1, 1), 1e-5f));
    EXPECT_TRUE(mNear3(moved.m_max, mVector3(1, 3, 2), 1e-5f));
    moved.Transform(mBox(), m);
    EXPECT_TRUE(moved.IsEmpty());
}

TEST(Box, InverseTransformUndoesTransform) {
    const mBox box = Box(-1, -2, 0, 3, 1, 5);
    // Only quarter turns can bring the box back exactly. At other angles each transform bounds a
    // tilted box with an upright one, so the round trip would return a larger box.
    mMatrix4 quarter;
    quarter.SetHeading(-90.0f);
    quarter.m_pos = mVector3(5, 0, -1);
    mBox moved, back;
    moved.Transform(box, quarter);
    back.InverseTransform(moved, quarter);
    EXPECT_TRUE(mNear3(back.m_min, box.m_min, 1e-5f));
    EXPECT_TRUE(mNear3(back.m_max, box.m_max, 1e-5f));
    back.InverseTransform(mBox(), quarter);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(Box, QueriesOfAnEmptyBoxAssertAndCarryOn) {
    const mBox empty;
    const mBox unit = Box(0, 0, 0, 1, 1, 1);
    // Lambdas without captures convert to plain function pointers, so each query can sit in the
    // table beside the source file its assertion must name. The file fragment ends at the bracket,
    // which keeps the match independent of what follows it.
    struct {
        const char* name;
        const char* file;
        void (*query)(const mBox&, const mBox&);
    } cases[] = {
        {"GetSize", "common\\inc\\mmath\\mbox(",
         [](const mBox& e, const mBox&) {
             mVector3 v;
             e.GetSize(v);
         }},
        {"GetCenter", "common\\inc\\mmath\\mbox(",
         [](const mBox& e, const mBox&) {
             mVector3 v;
             e.GetCenter(v);
         }},
        {"GetRadius", "common\\inc\\mmath\\mbox(", [](const mBox& e, const mBox&) { (void)e.GetRadius(); }},
        {"Classify", "pc\\inc\\mmath\\mbox_simd(", [](const mBox& e, const mBox& u) { (void)e.Classify(u); }},
        {"ClassifySphere", "pc\\inc\\mmath\\mbox_simd(",
         [](const mBox& e, const mBox&) { (void)e.ClassifySphere(mSphere(mVector3(0, 0, 0), 1)); }},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that an assertion logged by an earlier query cannot
        // satisfy this one.
        cLogCapture log;
        c.query(empty, unit);
        EXPECT_TRUE(log.Asserted("!IsEmpty( )")) << c.name;
        EXPECT_TRUE(log.Contains(c.file)) << c.name;
    }
    cLogCapture log;
    // Only the box being asked must be non-empty; an empty argument gives NONE without an
    // assertion.
    EXPECT_EQ(unit.Classify(empty), mVolume::NONE);  // classifying an empty box is fine
    EXPECT_TRUE(log.Assertions().empty());
}

#if mMATH_HAS_SSE
// The SSE box kernels against the plain ones. Values come from a small set so that
// ties, signed zeros and unordered lanes turn up often.
TEST(BoxKernels, SseAgreesWithPlain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {-2, -1, -0.0f, 0, 0.5f, 1, 2, nan};
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pick(0, 7);
    // Fills the fourth lane at random too, so a kernel that let it influence a three-axis result
    // would disagree. The order in which the four arguments are evaluated is up to the compiler,
    // but both kernels receive the same vectors.
    auto vec = [&] {
        mVector3 v;
        v.Set(values[pick(rng)], values[pick(rng)], values[pick(rng)], values[pick(rng)]);
        return v;
    };
    for (int round = 0; round < 5000; ++round) {
        // The corners are not sorted, so inverted and partly inverted boxes are compared as well.
        const mVector3 a0 = vec(), a1 = vec(), b0 = vec(), b1 = vec(), p = vec();
        ASSERT_EQ(mSimd::BoxIsEmpty(&a0.x, &a1.x), mScalar::BoxIsEmpty(&a0.x, &a1.x)) << round;
        ASSERT_EQ(mSimd::BoxContains(&a0.x, &a1.x, &p.x), mScalar::BoxContains(&a0.x, &a1.x, &p.x)) << round;
        ASSERT_EQ(mSimd::BoxClassify(&a0.x, &a1.x, &b0.x, &b1.x),
                  mScalar::BoxClassify(&a0.x, &a1.x, &b0.x, &b1.x))
            << round;
        const float ds = mSimd::BoxDistanceSq(&a0.x, &a1.x, &p.x),
                    dp = mScalar::BoxDistanceSq(&a0.x, &a1.x, &p.x);
        // Comparing bytes tells 0 from -0, which == would not. NaN results are accepted as a pair
        // because their bit patterns may differ.
        ASSERT_TRUE(std::memcmp(&ds, &dp, sizeof(float)) == 0 || (std::isnan(ds) && std::isnan(dp))) << round;
        mVector3 ns, fs, np, fp;
        mSimd::BoxExtremePoints(&p.x, &a0.x, &a1.x, &ns.x, &fs.x);
        mScalar::BoxExtremePoints(&p.x, &a0.x, &a1.x, &np.x, &fp.x);
        // All 16 bytes are compared, fourth lane included, so both kernels must deliver identical
        // bits even where a lane holds NaN.
        ASSERT_EQ(std::memcmp(&ns, &np, 16), 0) << round;
        ASSERT_EQ(std::memcmp(&fs, &fp, 16), 0) << round;
    }
}
#endif

}  // namespace
