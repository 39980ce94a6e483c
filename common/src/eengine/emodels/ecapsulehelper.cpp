/*
 * Draws a capsule as a tube along its segment plus a hemisphere at each end, all placed by one
 * frame.
 */
#include "eengine/emodels/ecapsulehelper.h"

#include "eengine/emodels/eunitshapes.h"

void eCapsuleHelper::Draw() const {
    float length = 0.0f;
    const mMatrix4 frame = SegmentFrame(m_vStart, m_vEnd, length);
    const float r = m_fRadius, half = length * 0.5f;
    // The frame sits at the segment's middle, so z is scaled by half: a length of 6 puts the caps
    // 3 either side.
    DrawUnitTriangles(eUnitShapes::GetTube(), eUnitShapes::TUBE_TRIANGLES, frame, mVector3(r, r, half));
    mMatrix4 cap = frame;
    cap.m_pos.SetAddScaled(frame.m_pos, frame.m_rows[2], half);
    DrawUnitTriangles(eUnitShapes::GetHemisphere(), eUnitShapes::HEMISPHERE_TRIANGLES, cap,
                      mVector3(r, r, r));
    // The other cap is the first mirrored in z, its winding turned back.
    cap.m_pos.SetAddScaled(frame.m_pos, frame.m_rows[2], -half);
    DrawUnitTriangles(eUnitShapes::GetHemisphere(), eUnitShapes::HEMISPHERE_TRIANGLES, cap,
                      mVector3(r, r, -r), true);
}
