#pragma once
// Segment: start, end, the unit direction from start to end, and the length.

#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class mSegment {
public:
    mVector3 m_start;
    mVector3 m_end;
    mVector3 m_direction;
    float m_fLength;

    // Start, end and direction (0, 0, 0), length 0.
    mSegment()
        : m_start(0.0f, 0.0f, 0.0f),
          m_end(0.0f, 0.0f, 0.0f),
          m_direction(0.0f, 0.0f, 0.0f),
          m_fLength(0.0f) {}
    // direction unit(end - start), length |end - start| (a zero direction when they meet).
    mSegment(const mVector3& start, const mVector3& end) : m_start(start), m_end(end) {
        m_direction.Sub(end, start);
        m_fLength = m_direction.Normalize();
    }
    mSegment(const mSegment&) = default;
    mSegment& operator=(const mSegment&) = default;

    // s moved into m's local space: ends inverse-transformed, direction unrotated, length kept.
    void InverseTransform(const mSegment& s, const mMatrix4& m) {
        m_start.InverseTransform(s.m_start, m);
        m_end.InverseTransform(s.m_end, m);
        m_direction.InverseRotate(s.m_direction, m);
        m_fLength = s.m_fLength;
    }
};
