#pragma once
// A box helper: an axis-aligned box in the helper's frame, drawn as its 12 edges (wireframe) or
// its 6 faces.

#include "eengine/emodels/egeomhelper.h"
#include "mmath/mbox.h"

class eBoxHelper : public eGeomHelper {
public:
    eBoxHelper() = default;
    eBoxHelper(const mMatrix4& transform, uint32_t colour, uint32_t flags, const mBox& box)
        : eGeomHelper(transform, colour, flags), m_box(box) {}

    eGeomHelper* Clone() const override { return new eBoxHelper(*this); }
    void Draw() const override;

    mBox m_box;
};
