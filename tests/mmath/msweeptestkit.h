#pragma once
// Helpers of the swept-shape tests: a sweep of given length, the worked examples' triangle, and the
// check of a hit.

#include <gtest/gtest.h>

#include "mmath/msweeptest.h"
#include "mtestutil.h"

inline mSegment Sweep(const mVector3& from, const mVector3& direction, float length) {
    mVector3 end, d = direction;
    d.Normalize();
    end.SetAddScaled(from, d, length);
    return mSegment(from, end);
}

// The triangle of the worked examples, plane set (normal +z, d = 0).
inline mTriangle Ground(uint32_t mask = mTriangle::MASK_ALL) {
    mTriangle tri(mVector3(-5, -5, 0), mVector3(5, -5, 0), mVector3(0, 5, 0), mask);
    tri.SetPlane();
    return tri;
}

inline void ExpectHit(const mSweepHit& hit, const mVector3& position, const mVector3& point,
                      const mVector3& normal, float t, bool overlapping, float tol = 1e-5f) {
    EXPECT_TRUE(mNear3(hit.m_position, position, tol)) << "position";
    EXPECT_TRUE(mNear3(hit.m_point, point, tol)) << "point";
    EXPECT_TRUE(mNear3(hit.m_normal, normal, tol)) << "normal";
    EXPECT_NEAR(hit.m_fT, t, tol);
    EXPECT_EQ(hit.m_bOverlapping, overlapping);
}
