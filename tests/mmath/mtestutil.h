/*
 * Builds vectors and matrices for the math tests and compares them within a tolerance. The
 * comparisons return a gtest AssertionResult, so a failed EXPECT_TRUE prints the values involved.
 * Four-lane checks turn their arguments into float pointers through mF and compare them in
 * mNear4Raw, while mNearRows applies mNear3 row by row.
 */
#pragma once
// Shared checks of the math tests.

#include <gtest/gtest.h>

#include "mmath/mmath.h"

inline mVector3 mLanes(float x, float y, float z, float w) {
    mVector3 v;
    v.Set(x, y, z, w);
    return v;
}

inline ::testing::AssertionResult mNear4Raw(const float* got, const float* want, float tol) {
    // The comparison is written as a negated <=, so a NaN in either array fails; testing for > tol
    // would let it pass.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(got[i] - want[i]) <= tol))
            return ::testing::AssertionFailure()
                   << "lane " << i << ": (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                   << ") vs (" << want[0] << ", " << want[1] << ", " << want[2] << ", " << want[3] << ")";
    return ::testing::AssertionSuccess();
}

// Reading four lanes from &v.x relies on x, y, z and w lying next to each other in memory.
inline const float* mF(const mVector3& v) { return &v.x; }
inline const float* mF(const mQuat& v) { return &v.x; }
inline const float* mF(const float* p) { return p; }

// All four lanes of got within tol of want (vectors, quaternions or float arrays).
template <class A, class B>
::testing::AssertionResult mNear4(const A& got, const B& want, float tol) {
    return mNear4Raw(mF(got), mF(want), tol);
}

inline ::testing::AssertionResult mNear3(const mVector3& got, const mVector3& want, float tol) {
    if (got.ApproxEqual(want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") vs ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

inline ::testing::AssertionResult mNearRows(const mMatrix3& got, const mMatrix3& want, float tol) {
    for (int i = 0; i < 3; ++i) {
        ::testing::AssertionResult r = mNear3(got[i], want[i], tol);
        // Adds the row to the message mNear3 already built, and stops at the first bad row.
        if (!r) return r << " in row " << i;
    }
    return ::testing::AssertionSuccess();
}

// Rows from three (x, y, z) triples; fourth lanes 0.
inline mMatrix3 mRows(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1,
                      float c2) {
    return mMatrix3(mVector3(a0, a1, a2), mVector3(b0, b1, b2), mVector3(c0, c1, c2));
}
