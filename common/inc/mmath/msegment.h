#pragma once
// Segment: start, end, the unit direction from start to end, and the length.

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
};
