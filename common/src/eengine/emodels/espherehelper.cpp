/*
 * Draws a sphere by placing the shared unit sphere at its centre and scaling it by the radius
 * times m_vScale on each axis.
 */
#include "eengine/emodels/espherehelper.h"

#include "eengine/emodels/eunitshapes.h"

void eSphereHelper::Draw() const {
    const float r = m_sphere.GetRadius();
    mMatrix4 frame = mMatrix4::Identity();
    frame.m_pos.Set(m_sphere.GetCenter().x, m_sphere.GetCenter().y, m_sphere.GetCenter().z);
    DrawUnitTriangles(eUnitShapes::GetSphere(), eUnitShapes::SPHERE_TRIANGLES, frame,
                      mVector3(m_vScale.x * r, m_vScale.y * r, m_vScale.z * r));
}
