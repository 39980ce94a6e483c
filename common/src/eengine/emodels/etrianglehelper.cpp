/*
 * Draws the helper's corners as one white triangle, without a transform.
 */
#include "eengine/emodels/etrianglehelper.h"

void eTriangleHelper::Draw() const {
    DrawUnitTriangles(m_vCorners, 1, mMatrix4::Identity(), mVector3(1.0f, 1.0f, 1.0f));
}
