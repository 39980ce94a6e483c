#pragma once
// Screen or texture rectangle: origin, then size.

#include "mmath/mvector2.h"

class mRect {
public:
    mVector2 m_origin;  // x, y
    mVector2 m_size;    // width, height

    // Leaves the rectangle undefined.
    mRect() = default;
    mRect(float x, float y, float width, float height) : m_origin(x, y), m_size(width, height) {}

    // Sets origin and size.
    void Set(float x, float y, float width, float height) {
        m_origin.Set(x, y);
        m_size.Set(width, height);
    }
};

static_assert(sizeof(mRect) == 16, "origin then size");
