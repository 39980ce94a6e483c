// Triangles' barycentric weights, closest points and feature classification, the
// feature mask, and the closest points of lines and segments.
#include "mmath/mtriangle.h"
#include "mmath/mclosest.h"
#include "mtestutil.h"

namespace {

// The right triangle (0,0,0), (2,0,0), (0,2,0), facing +z.
mTriangle Right() {
    mTriangle tri(mVector3(0, 0, 0), mVector3(2, 0, 0), mVector3(0, 2, 0), mTriangle::MASK_ALL);
    tri.SetPlane();
    return tri;
}

mTriangle Flat() {
    // The corners lie on one line, so there is no area and no normal; the degenerate cases below
    // use this triangle.
    return mTriangle(mVector3(0, 0, 0), mVector3(1, 1, 1), mVector3(3, 3, 3), mTriangle::MASK_ALL);
}

TEST(Triangle, NormalPlaneAndBarycentric) {
    const mTriangle tri = Right();
    mVector3 n;
    tri.GetNormal(n);
    EXPECT_EQ(n, mVector3(0, 0, 1));
    EXPECT_EQ(tri.m_plane.GetNormal(), mVector3(0, 0, 1));
    EXPECT_EQ(tri.m_plane.GetD(), 0.0f);

    float w0, w1, w2;
    // With vertex 0 at the origin and legs of length 2, w1 = x / 2 and w2 = y / 2, and w0 is the
    // rest: (0.5, 0.5) gives 0.25, 0.25 and 0.5.
    ASSERT_TRUE(tri.GetBarycentric(mVector3(0.5f, 0.5f, 7), w0, w1, w2));  // off the plane: its projection
    EXPECT_FLOAT_EQ(w0, 0.5f);
    EXPECT_FLOAT_EQ(w1, 0.25f);
    EXPECT_FLOAT_EQ(w2, 0.25f);
    // Weights aren't clamped outside the triangle: x = 3 gives 1.5, y = -1 gives -0.5, and they
    // still sum to 1.
    ASSERT_TRUE(tri.GetBarycentric(mVector3(3, -1, 0), w0, w1, w2));
    EXPECT_FLOAT_EQ(w1, 1.5f);
    EXPECT_FLOAT_EQ(w2, -0.5f);
    EXPECT_FLOAT_EQ(w0, 0.0f);

    // Starting from 9 shows that a failed call writes zeros to the weights and doesn't leave them
    // alone.
    w0 = w1 = w2 = 9;
    EXPECT_FALSE(Flat().GetBarycentric(mVector3(1, 0, 0), w0, w1, w2));
    EXPECT_EQ(w0 + w1 + w2, 0.0f);
    EXPECT_EQ(w1, 0.0f);
}

TEST(Triangle, ClosestPoint) {
    const mTriangle tri = Right();
    struct {
        mVector3 p;
        int32_t code;
        mVector3 out;
    } cases[] = {
        {mVector3(0.5f, 0.5f, 4), mTriangle::TP_ONTRI, mVector3(0.5f, 0.5f, 0)},
        {mVector3(1, -1, 3), mTriangle::TP_EDGE01, mVector3(1, 0, 0)},   // above the middle of edge 0-1
        {mVector3(-1, -1, 2), mTriangle::TP_POINT0, mVector3(0, 0, 0)},  // above vertex 0, outside
        {mVector3(2, 2, 0), mTriangle::TP_EDGE12, mVector3(1, 1, 0)},
        {mVector3(-1, 1, 0), mTriangle::TP_EDGE20, mVector3(0, 1, 0)},
        {mVector3(0.1f, 2.5f, 0), mTriangle::TP_POINT2, mVector3(0, 2, 0)},  // beyond edge 1-2, past its end
        {mVector3(3, -1, 0), mTriangle::TP_POINT1, mVector3(2, 0, 0)},       // one weight exactly 0
        {mVector3(2.5f, -0.1f, 0), mTriangle::TP_POINT1, mVector3(2, 0, 0)},
        {mVector3(1, 0, 5), mTriangle::TP_ONTRI,
         mVector3(1, 0, 0)},  // a single zero weight stays on the face
    };
    for (const auto& c : cases) {
        mVector3 out;
        // Starts as true so that the call has to clear it.
        bool degenerate = true;
        EXPECT_EQ(tri.GetClosestPoint(c.p, out, degenerate), c.code) << c.p.x << " " << c.p.y;
        EXPECT_FALSE(degenerate);
        EXPECT_TRUE(mNear3(out, c.out, 1e-6f)) << c.p.x << " " << c.p.y;
    }
    // On a degenerate triangle the output point keeps its old value, so a caller must check the
    // code or the flag before using it.
    mVector3 untouched(7, 7, 7);
    bool degenerate = false;
    EXPECT_EQ(Flat().GetClosestPoint(mVector3(1, 0, 0), untouched, degenerate), mTriangle::TP_DEGENERATE);
    EXPECT_TRUE(degenerate);
    EXPECT_EQ(untouched, mVector3(7, 7, 7));
}

TEST(Triangle, ClassifyPoint) {
    // Unlike GetClosestPoint, which keeps (1, 0) on the face, ClassifyPoint gives a point with one
    // zero weight to the edge. It also allows a small tolerance: y = 0.000005 means a weight of
    // 2.5e-6 and still counts as edge 0-1.
    const mTriangle tri = Right();
    struct {
        mVector3 p;
        int32_t code;
    } cases[] = {
        {mVector3(0.5f, 0.5f, 0), mTriangle::TP_ONTRI}, {mVector3(1, 0, 0), mTriangle::TP_EDGE01},
        {mVector3(1, 1, 0), mTriangle::TP_EDGE12},      {mVector3(0, 1, 0), mTriangle::TP_EDGE20},
        {mVector3(0, 0, 0), mTriangle::TP_POINT0},      {mVector3(2, 0, 0), mTriangle::TP_POINT1},
        {mVector3(0, 2, 0), mTriangle::TP_POINT2},      {mVector3(1, 0.000005f, 0), mTriangle::TP_EDGE01},
        {mVector3(1, -1, 0), mTriangle::TP_EDGE01},     {mVector3(-1, 0.5f, 0), mTriangle::TP_EDGE20},
        {mVector3(-3, 2.5f, 0), mTriangle::TP_POINT2},  // beyond edge 2-0 past vertex 2
        {mVector3(3, 0, 0), mTriangle::TP_POINT1},      {mVector3(-1, -1, 0), mTriangle::TP_POINT0},
    };
    for (const auto& c : cases) EXPECT_EQ(tri.ClassifyPoint(c.p), c.code) << c.p.x << " " << c.p.y;
    EXPECT_EQ(Flat().ClassifyPoint(mVector3(0, 0, 0)), mTriangle::TP_DEGENERATE);
}

TEST(Triangle, MaskAllowsTheFaceAlways) {
    // Bits 1, 2 and 4 stand for edges 0-1, 1-2 and 2-0, and bits 8, 16 and 32 for vertices 0, 1
    // and 2. The face needs no bit, so mask 0 still allows it. Mask 7 holds all the edges and no
    // vertex, which is why the general edge code passes and the general point code doesn't.
    struct {
        uint32_t mask;
        int32_t code;
        bool allowed;
    } cases[] = {
        {0, mTriangle::TP_ONTRI, true},    {0, mTriangle::TP_EDGE01, false},
        {1, mTriangle::TP_EDGE01, true},   {1, mTriangle::TP_EDGE12, false},
        {4, mTriangle::TP_EDGE20, true},   {8, mTriangle::TP_POINT0, true},
        {8, mTriangle::TP_POINT1, false},  {32, mTriangle::TP_POINT2, true},
        {255, mTriangle::TP_POINT2, true}, {7, mTriangle::TP_ONPOINT, false},
        {7, mTriangle::TP_ONEDGE, true},
    };
    for (const auto& c : cases) {
        const mTriangle tri(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0), c.mask);
        EXPECT_EQ(tri.IsAllowed(c.code), c.allowed) << c.mask << " " << c.code;
    }
}

TEST(Closest, PointOnSegment) {
    // The result is true only when the projection falls strictly between the ends. (0, 5, 5)
    // projects exactly onto a, and (4, -2, 0) exactly onto b, and both give false. The output is
    // still set to the nearer end, so it is usable either way.
    const mVector3 a(0, 0, 0), b(4, 0, 0);
    struct {
        mVector3 p;
        bool inside;
        mVector3 out;
    } cases[] = {
        {mVector3(2, 3, 0), true, mVector3(2, 0, 0)},
        {mVector3(5, 1, 0), false, b},
        {mVector3(0, 5, 5), false, a},
        {mVector3(-1, 0, 0), false, a},
        {mVector3(4, -2, 0), false, b},
    };
    for (const auto& c : cases) {
        mVector3 out;
        EXPECT_EQ(ClosestPointOnSegment(a, b, c.p, out), c.inside) << c.p.x;
        EXPECT_EQ(out, c.out);
    }
    mVector3 out;
    EXPECT_FALSE(ClosestPointOnSegment(a, a, mVector3(1, 1, 1), out));  // a point: no direction
    EXPECT_EQ(out, a);
}

TEST(Closest, PointOnLine) {
    mVector3 out;
    ClosestPointOnLine(mVector3(0, 0, 0), mVector3(2, 0, 0), mVector3(-5, 3, 1), out);
    EXPECT_EQ(out, mVector3(-5, 0, 0));  // not clamped
    // Two equal points define no line, and the result is that point.
    ClosestPointOnLine(mVector3(1, 1, 1), mVector3(1, 1, 1), mVector3(-5, 3, 1), out);
    EXPECT_EQ(out, mVector3(1, 1, 1));
}

TEST(Closest, PointsOfLines) {
    mVector3 o1(9, 9, 9), o2(9, 9, 9);
    float t1 = 9, t2 = 9;
    // Both lines run along x, so no single closest pair exists. The call returns false, and the 9s
    // show that the outputs were not written.
    EXPECT_FALSE(ClosestPointsOfLines(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0),
                                      mVector3(3, 1, 0), o1, o2, t1, t2));
    EXPECT_EQ(o1, mVector3(9, 9, 9));
    EXPECT_EQ(t1, 9.0f);

    // The second line is (0, 1, 1 + t2) and the first is the x axis. They come closest at z = 0,
    // so t2 = -1, which lies before the second line's first point.
    ASSERT_TRUE(ClosestPointsOfLines(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 1),
                                     mVector3(0, 1, 2), o1, o2, t1, t2));
    EXPECT_FLOAT_EQ(t1, 0.0f);
    EXPECT_EQ(o1, mVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(t2, -1.0f);  // unclamped
    EXPECT_TRUE(mNear3(o2, mVector3(0, 1, 0), 1e-6f));

    // Skew lines: the join is perpendicular to both.
    const mVector3 p(1, 2, 3), q(4, -1, 5), r(-2, 0, 1), s(0, 3, -2);
    ASSERT_TRUE(ClosestPointsOfLines(p, q, r, s, o1, o2, t1, t2));
    // Perpendicularity to both directions is what makes the join the shortest one, so this checks
    // the result without working out the points by hand.
    mVector3 join, d1, d2;
    join.Sub(o2, o1);
    d1.Sub(q, p);
    d2.Sub(s, r);
    EXPECT_NEAR(join.Dot(d1), 0.0f, 1e-4f);
    EXPECT_NEAR(join.Dot(d2), 0.0f, 1e-4f);
}

}  // namespace
