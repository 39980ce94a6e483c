#pragma once
// A capsule helper: the segment's tube (32 triangles) and two hemispherical caps (112 each), every
// corner at the radius from the segment. Coinciding ends draw a sphere about +z.

#include "eengine/emodels/egeomhelper.h"

class eCapsuleHelper : public eGeomHelper {
public:
    eCapsuleHelper() = default;
    eCapsuleHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags, const mVector3& start,
                   const mVector3& end, float radius)
        : eGeomHelper(transform, colour, flags), m_vStart(start), m_vEnd(end), m_fRadius(radius) {}

    eGeomHelper* Clone() const override { return new eCapsuleHelper(*this); }
    void Draw() const override;

    mVector3 m_vStart = mVector3::Zero();
    mVector3 m_vEnd = mVector3::Zero();
    float m_fRadius = 0.0f;
};
