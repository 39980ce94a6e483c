/*
 * Adds three corners, held by value, to the transform, colour and flags handed to the base helper.
 */
#pragma once
// A triangle helper: one triangle, shaded from its own corners.

#include "eengine/emodels/egeomhelper.h"

class eTriangleHelper : public eGeomHelper {
public:
    eTriangleHelper() = default;
    eTriangleHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags, const mVector3& a,
                    const mVector3& b, const mVector3& c)
        : eGeomHelper(transform, colour, flags), m_vCorners{a, b, c} {}

    // Copies the corners too, so later changes to either helper leave the other's triangle alone.
    eGeomHelper* Clone() const override { return new eTriangleHelper(*this); }
    void Draw() const override;

    mVector3 m_vCorners[3] = {};
};
