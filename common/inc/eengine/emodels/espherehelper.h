#pragma once
// A sphere helper: 180 triangles of the unit sphere scaled componentwise by the scale vector, then
// by the radius, and moved to the centre.

#include "eengine/emodels/egeomhelper.h"
#include "mmath/msphere.h"

class eSphereHelper : public eGeomHelper {
public:
    eSphereHelper() = default;
    eSphereHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags, const mSphere& sphere,
                  const mVector3& scale)
        : eGeomHelper(transform, colour, flags), m_sphere(sphere), m_vScale(scale) {}

    eGeomHelper* Clone() const override { return new eSphereHelper(*this); }
    void Draw() const override;

    mSphere m_sphere;
    mVector3 m_vScale = mVector3(1.0f, 1.0f, 1.0f);
};
