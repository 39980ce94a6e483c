#pragma once
// Result of a ray test, filled when the test reports a hit. While a test runs, m_fT
// holds the best distance so far, so one pass over many shapes needs no second buffer.

#include <cstdint>

#include "mmath/mvector3.h"

class mRayHit {
public:
    mVector3 m_position;  // origin + direction * t
    mVector3 m_normal;    // unit surface normal at the hit
    float m_fT;           // distance along the ray, in units of the direction's length
    float m_fU;           // barycentric weight of vertex 1 (triangle tests)
    float m_fV;           // barycentric weight of vertex 2 (triangle tests)
    int32_t m_nIndex;     // triangle tests: 0 for an array, 3 x triangle number for an indexed mesh

    // Everything zero.
    mRayHit()
        : m_position(0.0f, 0.0f, 0.0f),
          m_normal(0.0f, 0.0f, 0.0f),
          m_fT(0.0f),
          m_fU(0.0f),
          m_fV(0.0f),
          m_nIndex(0) {}
};
