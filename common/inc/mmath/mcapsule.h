#pragma once
// Capsule: the axis from a to b and a radius; the points within the radius of the axis.

#include "mmath/mvector3.h"

class mCapsule {
public:
    mVector3 m_a;
    mVector3 m_b;
    float m_fRadius;

    // Both ends at the origin, radius 0.
    mCapsule() : m_a(0.0f, 0.0f, 0.0f), m_b(0.0f, 0.0f, 0.0f), m_fRadius(0.0f) {}
    mCapsule(const mVector3& a, const mVector3& b, float radius) : m_a(a), m_b(b), m_fRadius(radius) {}
    mCapsule(const mCapsule&) = default;
    mCapsule& operator=(const mCapsule&) = default;
};
