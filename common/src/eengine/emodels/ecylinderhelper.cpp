/*
 * Draws a cylinder between two stored points by stretching one shared unit mesh to the radius and
 * half the segment's length.
 */
#include "eengine/emodels/ecylinderhelper.h"

#include "eengine/emodels/eunitshapes.h"

void eCylinderHelper::Draw() const {
    float length = 0.0f;
    const mMatrix4 frame = SegmentFrame(m_vStart, m_vEnd, length);
    DrawUnitTriangles(eUnitShapes::GetCylinder(), eUnitShapes::CYLINDER_TRIANGLES, frame,
                      mVector3(m_fRadius, m_fRadius, length * 0.5f));
}
