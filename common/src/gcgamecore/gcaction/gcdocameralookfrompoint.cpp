/*
 * Makes a camera look from a point, toward a target entity when there is one and otherwise along
 * the point's own angles.
 */
#include "gcgamecore/gcaction/gcdocameralookfrompoint.h"

#include "gcgamecore/gcgame/gccamera.h"

cCLASS_STARTUP(gcDoCameraLookFromPoint);

float gcDoCameraLookFromPoint::Execute() {
    gcCamera* camera = BeginCamera();
    if (!camera) return 0.0f;
    const ePoint* point = m_point.ResolveAs(true);
    gcEntity* target = m_target.ResolveAs(false);
    // Without either there is no direction to look in.
    if (!point && !target) return 0.0f;
    // With a target but no point, the camera's present position serves as the eye.
    const mVector3 eye = point ? point->m_transform.m_pos : camera->GetPosition();
    if (target) {
        camera->LookFromPointAtEntity(BlendTicks(), eye, target);
    } else {
        // The point cannot be null here: without a target, the check above has already returned.
        mVector3 angles;
        point->m_transform.GetAngles(angles);
        camera->LookFromPoint(BlendTicks(), eye, angles);
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoCameraLookFromPoint::Describe(cTextWriter& text) const {
    // Goes by the configured kind, so the text does not depend on whether the entity can be found
    // now.
    const bool atEntity = m_target.m_Helper.m_nKind != gcDesiredEntityHelper::KIND_NONE;
    m_camera.Describe(text);
    text.Append(atEntity ? ".LookFromPointAtEntity( " : ".LookFromPoint( ");
    m_point.Describe(text);
    if (atEntity) {
        text.Append(", ");
        m_target.Describe(text);
    }
    text.Append(" )");
}
#endif
