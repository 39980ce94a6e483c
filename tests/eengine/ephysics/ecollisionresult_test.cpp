// Collision results: the 64-contact limit, reversal, sub-shape words, the separating axis and transforms.
#include "eengine/ephysics/ecollisionresult.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/logcapture.h"
#include "mmath/mmatrix4.h"

namespace {

// Fills collision results with numbered contacts and checks what each operation changes and what
// it leaves alone. MakeContact puts i into the x of both points, the depth and feature A, so a
// contact read back shows which one it is, while the 7 in the normal's fourth lane reveals an
// operation that loses that lane. Each test builds its own result, and a log capture has to exist
// before the calls whose messages it checks.
eCollisionContact MakeContact(int i) {
    eCollisionContact c;
    c.vNormal.Set(0.0f, 0.6f, 0.8f, 7.0f);
    c.vPointA.Set(float(i), 1.0f, 2.0f);
    c.vPointB.Set(float(i), 1.0f, 3.0f);
    c.fDepth = 0.01f * i;
    c.key.Set(eCollisionFeatureKey::MakeFeature(3, i, 0), eCollisionFeatureKey::MakeFeature(0, 1, 2));
    return c;
}

TEST(eCollisionResult, KeepsTheFirst64AndWarnsForEachDroppedContact) {
    cLogCapture log;
    eCollisionResult result;
    // Contacts 0 to 63 fill the result and 64 to 69 are refused, which makes the six warnings.
    for (int i = 0; i < 70; ++i) result.AddContact(MakeContact(i));
    EXPECT_EQ(result.GetNumContacts(), 64);
    EXPECT_EQ(
        log.Count(
            "Object Object Collision resulted in too many contacts, please reduce collision complexity"),
        6);
    // The last slot still holds number 63: a refused contact must not overwrite it.
    EXPECT_EQ(result.GetContact(63).vPointA.x, 63.0f);
}

TEST(eCollisionResult, AnIndexOutsideTheContactsAssertsAndAnswersAZeroedContact) {
    eCollisionResult result;
    result.AddContact(MakeContact(5));
    cLogCapture log;
    // With one contact stored, 1 is the first unused slot and 64 the first past the capacity; both
    // count as outside.
    for (int index : {-1, 1, 64, 1000}) {
        const eCollisionContact& c = result.GetContact(index);
        EXPECT_EQ(c.vPointA, mVector3::Zero()) << index;
        EXPECT_EQ(c.fDepth, 0.0f) << index;
        EXPECT_EQ(c.key.GetFeatureA(), 0) << index;
    }
    EXPECT_TRUE(log.Asserted("(index >= 0) && (index < nContacts)"));
    EXPECT_EQ(result.GetContact(0).vPointA.x, 5.0f);
}

TEST(eCollisionResult, ReversingTwiceRestoresEveryContact) {
    eCollisionResult result;
    for (int i = 0; i < 3; ++i) result.AddContact(MakeContact(i));
    result.Reverse();
    EXPECT_EQ(result.GetContact(1).vNormal, mVector3(0.0f, -0.6f, -0.8f));
    // The fourth lane keeps its sign: a reversal negates x, y and z alone.
    EXPECT_EQ(result.GetContact(1).vNormal.w, 7.0f);
    EXPECT_EQ(result.GetContact(1).vPointA, MakeContact(1).vPointA);
    result.Reverse();
    for (int i = 0; i < 3; ++i) {
        const eCollisionContact want = MakeContact(i), &got = result.GetContact(i);
        // A byte comparison also tells 0 from -0, which are equal as floats, so a sign left on x
        // would show.
        EXPECT_EQ(std::memcmp(&got.vNormal, &want.vNormal, sizeof(mVector3)), 0) << i;  // all four lanes
        EXPECT_EQ(got.vPointA, want.vPointA) << i;
        EXPECT_EQ(got.vPointB, want.vPointB) << i;
        EXPECT_EQ(got.fDepth, want.fDepth) << i;
        EXPECT_EQ(got.key, want.key) << i;
    }
}

TEST(eCollisionResult, SubShapeWordsAndKeyEquality) {
    eCollisionResult result;
    for (int i = 0; i < 2; ++i) result.AddContact(MakeContact(i));
    result.SetSubShapes(2, 5);
    // Shape A's number fills the low byte and B's the high one: 2 and 5 give 0x0502.
    EXPECT_EQ(result.GetContact(1).key.GetSubShapes(), 0x0502);
    result.SetSubShapeA(7);
    EXPECT_EQ(result.GetContact(0).key.GetSubShapes(), 0x0507);
    EXPECT_EQ(result.GetContact(1).key.GetSubShapes(), 0x0507);

    // Equal feature words and sub-shape words match; the reserved word does not count.
    eCollisionFeatureKey a = result.GetContact(0).key, b = a;
    b.m_nWords[3] = 9;
    EXPECT_EQ(a, b);
    b.SetSubShapes(0x0508);
    EXPECT_NE(a, b);
    // A feature word: type in bits 0-2, indices in 3-8 and 9-14.
    EXPECT_EQ(eCollisionFeatureKey::MakeFeature(4, 63, 1), 4 | (63 << 3) | (1 << 9));
}

TEST(eCollisionResult, SeparatingAxisIsStoredNormalized) {
    eCollisionResult result;
    mVector3 axis;
    EXPECT_FALSE(result.GetSeparatingAxis(axis));
    result.SetSeparated(mVector3(0.0f, 3.0f, 4.0f));
    ASSERT_TRUE(result.GetSeparatingAxis(axis));
    EXPECT_TRUE(axis.ApproxEqual(mVector3(0.0f, 0.6f, 0.8f), 1e-6f));
}

TEST(eCollisionResult, TransformRotatesNormalsAndAxisAndMovesPoints) {
    eCollisionResult result;
    result.AddContact(MakeContact(1));
    result.SetSeparated(mVector3(1.0f, 0.0f, 0.0f));
    mMatrix4 m = mMatrix4::Identity();  // a quarter turn about z, then up 10
    m.m_rows[0].Set(0.0f, 1.0f, 0.0f);
    m.m_rows[1].Set(-1.0f, 0.0f, 0.0f);
    m.m_pos.Set(0.0f, 0.0f, 10.0f);
    result.Transform(m);
    const eCollisionContact& c = result.GetContact(0);
    // The rows are the images of the axes: 0.6 of (-1, 0, 0) plus 0.8 of (0, 0, 1), without the
    // shift.
    EXPECT_TRUE(c.vNormal.ApproxEqual(mVector3(-0.6f, 0.0f, 0.8f), 1e-6f));
    // The point (1, 1, 2) turns to (-1, 1, 2), then the shift adds 10 to z.
    EXPECT_TRUE(c.vPointA.ApproxEqual(mVector3(-1.0f, 1.0f, 12.0f), 1e-6f));
    EXPECT_TRUE(c.vPointB.ApproxEqual(mVector3(-1.0f, 1.0f, 13.0f), 1e-6f));
    EXPECT_TRUE(result.vSeparatingAxis.ApproxEqual(mVector3(0.0f, 1.0f, 0.0f), 1e-6f));
}

}  // namespace
