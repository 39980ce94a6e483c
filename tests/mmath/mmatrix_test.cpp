/*
 * Checks the 3x3, 3x4 and 4x4 matrix types against hand-worked rows, separate vector arithmetic
 * and round trips through an inverse. Vectors are multiplied as rows: row 1 is the forward
 * direction, row 3 the position, and a product applies its left operand first. A tolerance of zero
 * or a memcmp marks results that must be exact, and memcmp also takes in the fourth lanes. Each
 * test builds its own values, mostly through two helpers, one for rigid placements and one for a
 * scaled and sheared matrix, so the tests can run in any order.
 */
#include <cstring>

#include "common/logcapture.h"
#include "mtestutil.h"

namespace {

// The result is rigid, rotation plus translation without scale, which is what lets the tests below
// undo it with SetInverse and InverseTransform.
mMatrix4 Placed(float h, float p, float r, const mVector3& pos) {
    mMatrix4 m;
    m.SetHeadingPitchRoll(h, p, r);
    m.m_pos = pos;
    return m;
}

// A general (scaled and sheared) affine matrix.
mMatrix4 Affine() {
    mMatrix4 m;
    // The determinant is 2 * (3 * 0.5 - 1 * 0) - 0.5 * (0 * 0.5 - 1 * 1) = 3.5, so an inverse
    // exists, but the rows are not orthonormal and a transpose would not be that inverse.
    m.m_rows[0] = mVector3(2.0f, 0.5f, 0.0f);
    m.m_rows[1] = mVector3(0.0f, 3.0f, 1.0f);
    m.m_rows[2] = mVector3(1.0f, 0.0f, 0.5f);
    m.m_pos = mVector3(4.0f, -2.0f, 7.0f);
    return m;
}

TEST(Matrix4, LayoutIsFourContiguousRows) {
    mMatrix4 m;
    // 48 bytes are three rows of 16, so the position follows the rotation rows without a gap and
    // the matrix can be read as sixteen floats in a row.
    EXPECT_EQ(reinterpret_cast<char*>(&m.m_pos), reinterpret_cast<char*>(&m.m_rows[0]) + 48);
    EXPECT_EQ(&m[3], &m.m_pos);
    EXPECT_EQ(&m[1], &m.m_rows[1]);
    mMatrix44 f;
    EXPECT_EQ(reinterpret_cast<char*>(&f[3]), reinterpret_cast<char*>(&f[0]) + 48);
}

TEST(Matrix4, IdentityAndCopies) {
    const mMatrix4 id = mMatrix4::Identity();
    EXPECT_TRUE(mNearRows(id, mRows(1, 0, 0, 0, 1, 0, 0, 0, 1), 0.0f));
    EXPECT_TRUE(mNear4(id.m_pos, mLanes(0, 0, 0, 0), 0.0f));
    mMatrix4 m = Placed(10, 20, 30, mLanes(1, 2, 3, 4));
    mMatrix4 c;
    c.Copy(m);
    EXPECT_EQ(std::memcmp(&c, &m, sizeof(m)), 0);
    EXPECT_TRUE(c == m);
    // Only the position changes, so the inequality fails to show if the comparison stops at the
    // three rotation rows.
    c.m_pos.y += 1.0f;
    EXPECT_TRUE(c != m);
    c.SetIdentity();
    EXPECT_TRUE(c == id);
    EXPECT_TRUE(mNear4(c.m_pos, mLanes(0, 0, 0, 0), 0.0f));
    const mMatrix4 built(mVector3(5, 6, 7), mRows(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_TRUE(built.m_pos == mVector3(5, 6, 7));
}

TEST(Matrix4, MultiplyAppliesTheFirstOperandFirst) {
    const mMatrix4 a = Placed(30, 10, 0, mVector3(1, 2, 3)), b = Placed(-70, 5, 40, mVector3(-4, 0, 2));
    mMatrix4 ab;
    ab.Multiply(a, b);
    const mVector3 p = mLanes(0.5f, -1.5f, 2.0f, 1.0f);
    // Takes p through a and then b, and separately through the product. Swapping the operands of
    // Multiply would rotate a's offset wrongly and the two points would part.
    mVector3 viaA, twice, once;
    viaA.Transform(p, a);
    twice.Transform(viaA, b);
    once.Transform(p, ab);
    EXPECT_TRUE(mNear3(once, twice, 1e-5f));
}

TEST(Matrix4, MultiplyIntoAnOperandMatchesAFreshDestination) {
    const mMatrix4 a = Placed(30, 10, 5, mLanes(1, 2, 3, 1)), b = Placed(-70, 5, 40, mLanes(-4, 0, 2, 1));
    mMatrix4 fresh;
    fresh.Multiply(a, b);
    // Each copy serves as destination and operand at once: left, right, then both. The fresh
    // results come from separate destinations, and the match must be bit for bit, so no operand
    // row may be overwritten while it is still needed.
    mMatrix4 intoA = a, intoB = b, square = a, squareFresh;
    intoA.Multiply(intoA, b);
    intoB.Multiply(a, intoB);
    squareFresh.Multiply(a, a);
    square.Multiply(square, square);
    EXPECT_EQ(std::memcmp(&intoA, &fresh, sizeof(fresh)), 0);
    EXPECT_EQ(std::memcmp(&intoB, &fresh, sizeof(fresh)), 0);
    EXPECT_EQ(std::memcmp(&square, &squareFresh, sizeof(fresh)), 0);
}

TEST(Matrix4, RigidInverseAndRelative) {
    const mMatrix4 m = Placed(35, -20, 60, mVector3(3, -1, 8));
    mMatrix4 inv, product;
    inv.SetInverse(m);
    // The fourth lanes of the rotation rows must be exactly zero, which the product check below
    // would not point out by itself.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inv[i].w, 0.0f);
    product.Multiply(m, inv);
    EXPECT_TRUE(mNearRows(product, mMatrix4::Identity(), 1e-6f));
    EXPECT_TRUE(mNear3(product.m_pos, mVector3(0, 0, 0), 1e-5f));
    mMatrix4 self = m;
    // Inverting in place needs the old rows and position until the new position has been worked
    // out.
    self.SetInverse(self);
    EXPECT_TRUE(self == inv);

    const mMatrix4 b = Placed(-10, 5, 0, mVector3(1, 1, 1));
    mMatrix4 rel, back;
    rel.SetRelative(m, b);  // m in b's space: rel * b gives m back
    back.Multiply(rel, b);
    EXPECT_TRUE(mNearRows(back, m, 1e-5f));
    EXPECT_TRUE(mNear3(back.m_pos, m.m_pos, 1e-5f));
    mVector3 p = mVector3(2, 3, 4), world, local;
    world.Transform(p, m);
    local.InverseTransform(world, m);
    EXPECT_TRUE(mNear3(local, p, 1e-5f));
}

TEST(Matrix4, AffineInverseUndoesAGeneralMatrix) {
    const mMatrix4 m = Affine();
    mMatrix4 inv, product;
    inv.SetInverseAffine(m);
    product.Multiply(m, inv);
    EXPECT_TRUE(mNearRows(product, mMatrix4::Identity(), 1e-5f));
    EXPECT_TRUE(mNear3(product.m_pos, mVector3(0, 0, 0), 1e-5f));
    mMatrix4 self = m;
    self.SetInverseAffine(self);
    EXPECT_TRUE(mNearRows(self, inv, 0.0f));
}

TEST(Matrix4, AffineInverseOfASingularMatrixIsIdentityWithTheNegatedPosition) {
    mMatrix4 m = Affine();
    // A zero row makes the determinant 0, so there is nothing to divide by. The expected fallback
    // is exact: identity rows and the position (4, -2, 7) negated to (-4, 2, -7).
    m.m_rows[1] = mVector3(0, 0, 0);
    mMatrix4 inv;
    inv.SetInverseAffine(m);
    EXPECT_TRUE(mNearRows(inv, mMatrix4::Identity(), 0.0f));
    EXPECT_TRUE(mNear3(inv.m_pos, mVector3(-4.0f, 2.0f, -7.0f), 0.0f));
}

TEST(Matrix4, LookDirectionStraightUpUsesTheBackwardHint) {
    mMatrix4 m;
    m.m_pos = mVector3(9, 8, 7);
    // Forward is parallel to the z axis, so z cannot serve as the up hint. With -y instead, row 2
    // is (0, -1, 0) and row 0 is forward x up = (0, 0, 1) x (0, -1, 0) = (1, 0, 0). Looking
    // straight down flips row 2 to +y and keeps row 0.
    m.SetLookDirection(mVector3(0, 0, 1));
    EXPECT_TRUE(mNearRows(m, mRows(1, 0, 0, 0, 0, 1, 0, -1, 0), 0.0f));
    EXPECT_TRUE(m.m_pos == mVector3(9, 8, 7));
    m.SetLookDirection(mVector3(0, 0, -1));
    EXPECT_TRUE(mNearRows(m, mRows(1, 0, 0, 0, 0, -1, 0, 1, 0), 0.0f));
}

TEST(Matrix4, LookDirectionAndLookAtBuildOrthonormalRows) {
    mVector3 dir;
    dir.SetHeadingPitch(40.0f, 25.0f);
    mMatrix4 m;
    m.SetLookDirection(dir);
    mMatrix3 want;
    want.SetHeadingPitch(40.0f, 25.0f);
    EXPECT_TRUE(mNearRows(m, want, 1e-5f));

    mMatrix4 at;
    // The target lies 10 units along +y and the up vector has length 5; neither length may show in
    // the rows, which must come out as the identity.
    at.SetLookAt(mVector3(1, 1, 1), mVector3(1, 11, 1), mVector3(0, 0, 5));
    EXPECT_TRUE(mNearRows(at, mMatrix4::Identity(), 1e-6f));
    EXPECT_TRUE(at.m_pos == mVector3(1, 1, 1));
}

TEST(Matrix4, ReflectionMirrorsThroughThePlane) {
    mVector3 n(1.0f, 2.0f, 2.0f);
    n.Normalize();
    const mVector3 plane = mLanes(n.x, n.y, n.z, 3.0f);
    mMatrix4 m;
    m.SetReflection(plane);
    const mVector3 p(4.0f, -1.0f, 2.5f);
    mVector3 got, want;
    got.Transform(p, m);
    // The plane is n.p = 3 with n = (1, 2, 2) / 3. Here n.p is 7/3, so p lies 2/3 behind the plane
    // and moves 4/3 along n, to about (4.444, -0.111, 3.389).
    want.SetAddScaled(p, n, -2.0f * (n.Dot(p) - 3.0f));
    EXPECT_TRUE(mNear3(got, want, 1e-5f));
}

TEST(Matrix3, AnglesBuildTheDocumentedRows) {
    // Starting from nines shows up any entry the setter fails to write.
    mMatrix3 m = mRows(9, 9, 9, 9, 9, 9, 9, 9, 9);
    m.SetHeadingPitchRoll(0, 0, 0);
    EXPECT_TRUE(mNearRows(m, mRows(1, 0, 0, 0, 1, 0, 0, 0, 1), 0.0f));
    m.SetHeading(90.0f);
    // A heading of 90 degrees turns counterclockwise seen from +z: forward goes from +y to -x.
    EXPECT_TRUE(mNearRows(m, mRows(0, 1, 0, -1, 0, 0, 0, 0, 1), 1e-6f));
    for (float h : {-170.0f, -45.0f, 0.0f, 30.0f, 135.0f}) {
        for (float p : {-60.0f, 0.0f, 15.0f, 80.0f}) {
            mVector3 fwd;
            fwd.SetHeadingPitch(h, p);
            mMatrix3 hp, hpr;
            hp.SetHeadingPitch(h, p);
            hpr.SetHeadingPitchRoll(h, p, 25.0f);
            EXPECT_TRUE(mNear3(hp[1], fwd, 1e-6f));
            // Roll turns about the forward row, so row 1 must be the same with a roll of 25 as
            // without one.
            EXPECT_TRUE(mNear3(hpr[1], fwd, 1e-6f));
            hp.SetHeadingPitchRoll(h, p, 0.0f);
            mMatrix3 hpOnly;
            hpOnly.SetHeadingPitch(h, p);
            EXPECT_TRUE(mNearRows(hp, hpOnly, 1e-6f));
        }
    }
}

TEST(Matrix3, HeadingPitchRollRoundTrip) {
    // Holds 180 but not -180: both are the same rotation, and the readback can return only one of
    // them. Pitch stays short of 90 degrees, where heading and roll stop being separate.
    for (float h : {-179.0f, -90.0f, 0.0f, 45.0f, 180.0f}) {
        for (float p : {-89.0f, -30.0f, 0.0f, 60.0f}) {
            for (float r : {-120.0f, 0.0f, 10.0f, 170.0f}) {
                mMatrix4 m;
                m.SetHeadingPitchRoll(h, p, r);
                float gh, gp, gr;
                m.GetHeadingPitchRoll(gh, gp, gr);
                EXPECT_NEAR(gh, h, 2e-3f) << h << " " << p << " " << r;
                EXPECT_NEAR(gp, p, 2e-3f);
                EXPECT_NEAR(gr, r, 2e-3f);
                EXPECT_NEAR(m.GetHeading(), gh, 1e-5f);
                // The 3 in the fourth lane must survive GetAngles, which may write only the three
                // angles.
                mVector3 angles = mLanes(0, 0, 0, 3);
                m.GetAngles(angles);
                EXPECT_TRUE(mNear4(angles, mLanes(gh, gp, gr, 3), 0.0f));
            }
        }
    }
}

TEST(Matrix3, StraightUpTheRollTakesHeadingAndRoll) {
    mMatrix3 m;
    m.SetHeadingPitchRoll(30.0f, 90.0f, 20.0f);
    float h, p, r;
    m.GetHeadingPitchRoll(h, p, r);
    EXPECT_EQ(p, 90.0f);
    // At pitch 90 heading and roll turn about the same axis, so the roll read back carries the
    // sum, 30 + 20 = 50.
    EXPECT_NEAR(r, 50.0f, 1e-3f);
    // Straight up only heading + roll counts: any heading read back rebuilds the rotation
    // when the roll gives the rest of the sum.
    mMatrix3 back;
    back.SetHeadingPitchRoll(h, p, r - h);
    EXPECT_TRUE(mNearRows(back, m, 1e-5f));
}

TEST(Matrix3, OrthonormalizeKeepsRowTwoAndFixesTheOthers) {
    mMatrix3 m = mRows(1.0f, 0.2f, 0.1f, 0.3f, 2.0f, -0.1f, 0.1f, 0.1f, 3.0f);
    // Taken before the call, which changes m in place.
    mVector3 up = m[2];
    up.Normalize();
    m.Orthonormalize();
    EXPECT_TRUE(mNear3(m[2], up, 1e-6f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m[i].Length(), 1.0f, 1e-6f);
        // The index wraps, so the three pairs tested are 0-1, 1-2 and 2-0.
        EXPECT_NEAR(m[i].Dot(m[(i + 1) % 3]), 0.0f, 1e-6f);
    }
    // Unit, perpendicular rows could still be mirrored; a determinant of +1 rather than -1 rules
    // that out.
    EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f);
}

TEST(Matrix3, TransposeScaleDeterminantAndApproxEqual) {
    mMatrix3 m = mRows(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // The 99s must reach neither the determinant, 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) =
    // -3, nor the transpose, whose fourth lanes are expected to be zero.
    for (int i = 0; i < 3; ++i) m[i].w = 99.0f;
    EXPECT_FLOAT_EQ(m.GetDeterminant(), -3.0f);
    mMatrix3 t;
    t.SetTranspose(m);
    EXPECT_TRUE(mNearRows(t, mRows(1, 4, 7, 2, 5, 8, 3, 6, 10), 0.0f));
    m.SetTranspose(m);
    EXPECT_TRUE(mNearRows(m, t, 0.0f));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i].w, 0.0f);
    // Each component scales one whole row: (1, 4, 7) doubles to (2, 8, 14), the second row
    // vanishes and the third changes sign.
    m.ScaleRows(mVector3(2, 0, -1));
    EXPECT_TRUE(mNearRows(m, mRows(2, 8, 14, 0, 0, 0, -3, -6, -10), 0.0f));
    EXPECT_TRUE(m.ApproxEqual(mRows(2, 8, 14, 0, 0, 0.00001f, -3, -6, -10), 0.0001f));
    EXPECT_FALSE(m.ApproxEqual(mRows(2, 8, 14, 0, 0, 0.01f, -3, -6, -10), 0.0001f));
}

TEST(Matrix3, InverseRotateIsTheTransposeWithAZeroFourthLane) {
    const mMatrix4 m = Placed(20, 30, 40, mVector3(0, 0, 0));
    const mVector3 v = mLanes(1.0f, -2.0f, 0.5f, 7.0f);
    mVector3 r, back, un;
    r.Rotate(v, m);
    back.InverseRotate(r, m);
    un.UnRotate(r, m);
    EXPECT_TRUE(mNear3(back, v, 1e-6f));
    EXPECT_EQ(back.w, 0.0f);
    EXPECT_EQ(std::memcmp(&un, &back, 16), 0);
}

TEST(Matrix44, FromMatrix4SetsTheFourthColumn) {
    mMatrix4 m = Placed(10, 20, 30, mLanes(1, 2, 3, 9));
    for (int i = 0; i < 3; ++i) m[i].w = 5.0f;
    const mMatrix44 f(m);
    // Holds although the fourth lanes differ, 5 against 0 in the first three rows, so == on
    // vectors looks at x, y and z only.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(f[i] == m[i]);
    EXPECT_EQ(f[0].w, 0.0f);
    EXPECT_EQ(f[1].w, 0.0f);
    EXPECT_EQ(f[2].w, 0.0f);
    EXPECT_EQ(f[3].w, 1.0f);
}

TEST(Matrix44, MultiplyAndTransposeMatchTheDefinition) {
    mMatrix44 a, b;
    for (int i = 0; i < 4; ++i) {
        // The fourth column is not 0, 0, 0, 1, so a shortcut for affine matrices would fail. For
        // example ab[0][3] = 1 * -2 + 0.5 * -2 = -3.
        a[i] = mLanes(i + 1.0f, i * 2.0f, -1.0f * i, 0.5f + i);
        b[i] = mLanes(3.0f - i, 1.0f, i * i * 1.0f, -2.0f);
    }
    mMatrix44 ab, abt;
    ab.SetMultiply(a, b);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            float want = 0.0f;
            for (int j = 0; j < 4; ++j) want += a[i][j] * b[j][k];
            EXPECT_FLOAT_EQ(ab[i][k], want);
        }
    abt.SetMultiplyTranspose(a, b);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(abt[i][k], ab[k][i]);
    mMatrix44 t = a;
    t.SetTranspose(t);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(t[i][k], a[k][i]);
}

TEST(Matrix44, MultiplyIntoAnOperandAsserts) {
    mMatrix44 a(mLanes(1, 0, 0, 0), mLanes(0, 1, 0, 0), mLanes(0, 0, 1, 0), mLanes(0, 0, 0, 1));
    mMatrix44 b = a;
    {
        cLogCapture log;
        a.SetMultiply(a, b);
        // The text is the asserted expression, so renaming the parameters of SetMultiply breaks
        // this test. The call returns after logging, which lets the checks go on.
        EXPECT_TRUE(log.Asserted("this != &ab"));
        EXPECT_FALSE(log.Asserted("this != &bc"));
        EXPECT_TRUE(log.Contains("Assert( this != &ab )"));
    }
    {
        cLogCapture log;
        b.SetMultiply(a, b);
        EXPECT_TRUE(log.Asserted("this != &bc"));
    }
    {
        cLogCapture log;
        mMatrix44 c;
        c.SetMultiply(a, b);
        EXPECT_TRUE(log.Assertions().empty());
    }
}

}  // namespace
