#include <cmath>
#include <cstring>

#include "common/logcapture.h"
#include "mtestutil.h"

namespace {

mMatrix3 MatrixOf(const mQuat& q) {
    mMatrix3 m;
    m.SetFromQuat(q);
    return m;
}

mQuat FromHpr(float h, float p, float r) {
    mQuat q;
    q.SetHeadingPitchRoll(h, p, r);
    return q;
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const mQuat& a, const mQuat& b, float tol) {
    mQuat n;
    n.Negate(b);
    if (mNear4(a, b, tol) || mNear4(a, n, tol)) return ::testing::AssertionSuccess();
    return mNear4(a, b, tol);
}

TEST(Quat, AxisAngleGivesTheNegatedVectorPartAndTheHeadingMatrix) {
    mQuat q;
    q.SetAxisAngle(mVector3(0, 0, 1), 90.0f);
    EXPECT_TRUE(mNear4(q, mQuat(0.0f, 0.0f, -0.70710677f, 0.70710677f), 1e-7f));
    mMatrix3 heading;
    heading.SetHeading(90.0f);
    EXPECT_TRUE(mNearRows(MatrixOf(q), mRows(0, 1, 0, -1, 0, 0, 0, 0, 1), 1e-6f));
    EXPECT_TRUE(mNearRows(MatrixOf(q), heading, 1e-6f));
    mMatrix3 axis;
    axis.SetAxisAngle(mVector3(0, 0, 1), 90.0f);
    EXPECT_TRUE(mNearRows(axis, heading, 1e-6f));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MatrixOf(q)[i].w, 0.0f);
}

// The quaternion and matrix conversions must name the same orientation through any path.
TEST(Quat, HeadingPitchRollAgreesWithTheMatrixOverAGrid) {
    for (float h = -180.0f; h <= 180.0f; h += 22.5f) {
        for (float p = -90.0f; p <= 90.0f; p += 15.0f) {
            for (float r = -180.0f; r <= 180.0f; r += 30.0f) {
                mMatrix3 want;
                want.SetHeadingPitchRoll(h, p, r);
                EXPECT_TRUE(mNearRows(MatrixOf(FromHpr(h, p, r)), want, 2e-6f)) << h << " " << p << " " << r;
                mQuat viaAxes;
                want.GetQuat(viaAxes);
                EXPECT_TRUE(SameRotation(viaAxes, FromHpr(h, p, r), 2e-6f)) << h << " " << p << " " << r;
            }
            mMatrix3 hp;
            hp.SetHeadingPitch(h, p);
            mQuat q;
            q.SetHeadingPitch(h, p);
            EXPECT_TRUE(mNearRows(MatrixOf(q), hp, 2e-6f)) << h << " " << p;
        }
    }
}

TEST(Quat, AnglesReadBackThroughTheMatrix) {
    const mQuat q = FromHpr(40.0f, -25.0f, 70.0f);
    float h, p, r;
    q.GetHeadingPitchRoll(h, p, r);
    EXPECT_NEAR(h, 40.0f, 1e-3f);
    EXPECT_NEAR(p, -25.0f, 1e-3f);
    EXPECT_NEAR(r, 70.0f, 1e-3f);
    mVector3 hpr;
    q.GetHeadingPitchRoll(hpr);
    EXPECT_TRUE(mNear3(hpr, mVector3(h, p, r), 0.0f));
    q.GetHeadingPitch(h, p);
    EXPECT_NEAR(p, -25.0f, 1e-3f);
    mQuat fromVector;
    fromVector.SetHeadingPitchRoll(mVector3(40.0f, -25.0f, 70.0f));
    EXPECT_TRUE(fromVector == q);
}

TEST(Quat, MulComposesLikeTheMatrices) {
    const mQuat a = FromHpr(30, 10, -20), b = FromHpr(-100, 45, 5);
    mQuat ab;
    ab.Mul(a, b);
    mMatrix4 ma, mb, want;
    static_cast<mMatrix3&>(ma) = MatrixOf(a);
    static_cast<mMatrix3&>(mb) = MatrixOf(b);
    ma.m_pos = mb.m_pos = mVector3::Zero();
    want.Multiply(mb, ma);  // matrix(b) * matrix(a)
    EXPECT_TRUE(mNearRows(MatrixOf(ab), want, 1e-6f));
    mQuat aliased = a;
    aliased.Mul(aliased, b);
    EXPECT_TRUE(aliased == ab);
    // a (x) conj(b), with a known product: (b (x) a) (x) conj(a) = b.
    mQuat back;
    back.MulConjugate(ab, a);
    EXPECT_TRUE(mNear4(back, b, 1e-6f));
}

TEST(Quat, ConjugateNegateDotNormalizeAndPure) {
    const mQuat q(1.0f, -2.0f, 3.0f, 4.0f);
    mQuat r;
    r.Conjugate(q);
    EXPECT_TRUE(r == mQuat(-1, 2, -3, 4));
    r.Negate(q);
    EXPECT_TRUE(r == mQuat(-1, 2, -3, -4));
    EXPECT_TRUE(r != q);
    EXPECT_FALSE(mQuat(0, 0, 0, 1) != mQuat::Identity());
    EXPECT_TRUE(mQuat(0, 0, 0, -1) != mQuat::Identity());
    EXPECT_EQ(q.Dot(q), 30.0f);
    mQuat n(0.0f, 3.0f, 0.0f, 4.0f);
    EXPECT_EQ(n.Normalize(), 5.0f);
    EXPECT_TRUE(mNear4(n, mQuat(0.0f, 0.6f, 0.0f, 0.8f), 1e-7f));
    mQuat zero(0, 0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_TRUE(zero == mQuat(0, 0, 0, 0));
    r.SetPure(mLanes(1, 2, 3, 9));
    EXPECT_TRUE(r == mQuat(1, 2, 3, 0));
}

TEST(Quat, UnRotateVectorUndoesTheMatrix) {
    const mQuat q = FromHpr(33.0f, -12.0f, 80.0f);
    const mVector3 v(1.0f, 2.0f, -3.0f);
    mVector3 want;
    want.InverseRotate(v, MatrixOf(q));
    EXPECT_TRUE(mNear3(q.UnRotateVector(v), want, 1e-5f));
    EXPECT_EQ(q.UnRotateVector(v).w, 0.0f);
}

TEST(Quat, GetQuatTakesEachBranch) {
    mMatrix3 m = mRows(1, 0, 0, 0, 1, 0, 0, 0, 1);
    mQuat q;
    m.GetQuat(q);
    EXPECT_TRUE(q == mQuat(0, 0, 0, 1));
    m = mRows(-1, 0, 0, 0, -1, 0, 0, 0, 1);  // half a turn about z: i = 2
    m.GetQuat(q);
    EXPECT_TRUE(mNear4(q, mQuat(0, 0, 1, 0), 0.0f));
    for (const mVector3& axis : {mVector3(1, 0, 0), mVector3(0, 1, 0), mVector3(0.6f, 0.0f, 0.8f)}) {
        for (float a : {170.0f, 180.0f, -150.0f}) {
            mQuat want;
            want.SetAxisAngle(axis, a);
            MatrixOf(want).GetQuat(q);
            EXPECT_TRUE(SameRotation(q, want, 1e-5f)) << a;
        }
    }
}

TEST(Quat, AxisAngleRoundTripsToTheAxisAndAngle) {
    struct {
        mVector3 axis;
        float angle;
    } cases[] = {{mVector3(0, 0, 1), 90.0f},
                 {mVector3(1, 0, 0), 30.0f},
                 {mVector3(0.48f, 0.6f, 0.64f), 135.0f},
                 {mVector3(0, -1, 0), 179.0f},
                 {mVector3(0.6f, 0.0f, -0.8f), 5.0f}};
    for (const auto& c : cases) {
        mQuat q;
        q.SetAxisAngle(c.axis, c.angle);
        mVector3 axis;
        float angle;
        q.GetAxisAngle(axis, angle);
        EXPECT_TRUE(mNear3(axis, c.axis, 1e-4f)) << c.angle;
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        // Through the matrix the quaternion may come back negated: the same turn, told as
        // 360 - a about -n.
        mMatrix3 m, back;
        m.SetAxisAngle(c.axis, c.angle);
        m.GetAxisAngle(axis, angle);
        back.SetAxisAngle(axis, angle);
        EXPECT_TRUE(mNearRows(back, m, 1e-4f)) << c.angle;
        EXPECT_NEAR(axis.Length(), 1.0f, 1e-4f);
    }
}

TEST(Quat, AxisAngleOfNoTurnIsTheUpAxisAndZero) {
    for (const mQuat& q : {mQuat(0, 0, 0, 1), mQuat(0, 0, 0, -1), mQuat(0, 0, 1e-7f, 1.0000001f),
                           mQuat(0, 0, 0, 1.5f), mQuat(1e-4f, 0, 0, -0.999999f)}) {
        cLogCapture log;
        mVector3 axis = mLanes(7, 7, 7, 4);
        float angle = 99.0f;
        q.GetAxisAngle(axis, angle);
        EXPECT_TRUE(mNear4(axis, mLanes(0, 0, 1, 4), 0.0f)) << q.w;
        EXPECT_EQ(angle, 0.0f);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(Quat, SlerpEndsOppositesAndMidpoint) {
    const mQuat q = FromHpr(20, 30, 40);
    mQuat minus, r;
    minus.Negate(q);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        r.Slerp(q, minus, t);
        EXPECT_TRUE(mNear4(r, q, 1e-6f)) << t;
    }
    const mQuat a = FromHpr(0, 0, 0), b = FromHpr(90, 0, 0);
    r.Slerp(a, b, 0.0f);
    EXPECT_TRUE(r == a);
    r.Slerp(a, b, 1.0f);
    EXPECT_TRUE(mNear4(r, b, 1e-6f));
    r.Slerp(a, b, 0.5f);
    EXPECT_TRUE(mNear4(r, FromHpr(45, 0, 0), 1e-6f));
    r.Slerp(a, a, 0.7f);
    EXPECT_TRUE(r == a);
    mQuat nb;
    nb.Negate(b);  // the shorter arc is taken
    r.Slerp(a, nb, 0.5f);
    EXPECT_TRUE(mNear4(r, FromHpr(45, 0, 0), 1e-6f));
    mQuat aliased = a;
    aliased.Slerp(aliased, b, 0.25f);
    r.Slerp(a, b, 0.25f);
    EXPECT_TRUE(aliased == r);
}

TEST(Quat, LogAndExpAreInverse) {
    const mQuat q = FromHpr(50, -20, 10);
    const mVector3 l = q.Log();
    EXPECT_EQ(l.w, 0.0f);
    mQuat back;
    back.Exp(l);
    EXPECT_TRUE(mNear4(back, q, 1e-6f));
    EXPECT_TRUE(mNear4(mQuat::Identity().Log(), mLanes(0, 0, 0, 0), 0.0f));
    back.Exp(mVector3(0, 0, 0));
    EXPECT_TRUE(back == mQuat::Identity());
}

TEST(Matrix4, MoveStepsInTheLocalFrameThenTurnsLocally) {
    mMatrix4 m;
    m.SetHeadingPitchRoll(90.0f, 0.0f, 0.0f);
    m.m_pos = mLanes(1, 2, 3, 0);
    mMatrix4 still = m;
    still.Move(mVector3(0, 0, 0), mQuat::Identity());
    EXPECT_EQ(std::memcmp(&still, &m, sizeof(m)), 0);

    m.Move(mVector3(0, 1, 0), mQuat::Identity());  // forward is -x at heading 90
    EXPECT_TRUE(mNear3(m.m_pos, mVector3(0, 2, 3), 1e-6f));
    mQuat pitch;
    pitch.SetHeadingPitch(0.0f, 30.0f);
    m.Move(mVector3(0, 0, 0), pitch);
    mMatrix3 want;
    want.SetHeadingPitch(90.0f, 30.0f);
    EXPECT_TRUE(mNearRows(m, want, 1e-6f));
    EXPECT_TRUE(mNear3(m.m_pos, mVector3(0, 2, 3), 1e-6f));
}

}  // namespace
