#pragma once
// A cylinder helper: 64 triangles of the unit cylinder around the segment, of the radius.
// Coinciding ends give a flat disc about +z.

#include "eengine/emodels/egeomhelper.h"

class eCylinderHelper : public eGeomHelper {
public:
    eCylinderHelper() = default;
    eCylinderHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags, const mVector3& start,
                    const mVector3& end, float radius)
        : eGeomHelper(transform, colour, flags), m_vStart(start), m_vEnd(end), m_fRadius(radius) {}

    eGeomHelper* Clone() const override { return new eCylinderHelper(*this); }
    void Draw() const override;

    mVector3 m_vStart = mVector3::Zero();
    mVector3 m_vEnd = mVector3::Zero();
    float m_fRadius = 0.0f;
};
