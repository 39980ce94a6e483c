#pragma once
// Ray: origin, direction and length. Built from two points the direction is unit
// length; the ray tests read a negative length as unbounded where they say so.

#include "mmath/mvector3.h"

class mMatrix4;

class mRay {
public:
    mVector3 m_origin;
    mVector3 m_direction;
    float m_fLength;

    // Origin and direction (0, 0, 0), length 0.
    mRay() : m_origin(0.0f, 0.0f, 0.0f), m_direction(0.0f, 0.0f, 0.0f), m_fLength(0.0f) {}
    mRay(const mVector3& origin, const mVector3& direction, float length)
        : m_origin(origin), m_direction(direction), m_fLength(length) {}
    // From a towards b: direction unit(b - a), length |b - a| (a zero direction when a == b).
    mRay(const mVector3& a, const mVector3& b);
    mRay(const mRay&) = default;
    mRay& operator=(const mRay&) = default;

    // ray moved into m's local space: origin inverse-transformed, direction unrotated, length kept.
    void InverseTransform(const mRay& ray, const mMatrix4& m);
};
