#pragma once
// Result of a swept or overlap test of a sphere or capsule. Swept tests fill it with the
// first contact along the motion (t = distance travelled, 0 when the shapes overlapped at
// the start); overlap tests fill it with the penetration depth in t.

#include "mmath/mvector3.h"

class mSweepHit {
public:
    mVector3 m_position;  // the moving shape at contact: the sphere's centre, the capsule's first end
    mVector3 m_point;     // the contact point
    mVector3 m_normal;    // unit vector from the contact point towards the moving shape
    float m_fT;           // swept: distance travelled to the contact; overlap: penetration depth
    bool m_bOverlapping;  // the shapes overlapped at the start (always set by the overlap tests)

    // Everything zero, not overlapping.
    mSweepHit()
        : m_position(0.0f, 0.0f, 0.0f),
          m_point(0.0f, 0.0f, 0.0f),
          m_normal(0.0f, 0.0f, 0.0f),
          m_fT(0.0f),
          m_bOverlapping(false) {}

    // All five fields at once.
    void Set(const mVector3& position, const mVector3& point, const mVector3& normal, float t,
             bool overlapping) {
        m_position = position;
        m_point = point;
        m_normal = normal;
        m_fT = t;
        m_bOverlapping = overlapping;
    }
};
