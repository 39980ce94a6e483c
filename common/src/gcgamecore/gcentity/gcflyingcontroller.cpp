/*
 * Registers the flying controller and applies motion state received from the network to its
 * entity.
 */
#include "gcgamecore/gcentity/gcflyingcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "mmath/mmatrix4.h"

// clang-format off
cCLASS(gcFlyingController, "Flying Controller", 429,
       cRecord<gcFlyingController, gcCreatureController, gcFlyingController::VERSION, 1>);
// clang-format on

void gcFlyingController::ReadNetState(cBitStreamReader& reader, bool snap) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    NetMotion state;
    // Read before the motion check, so the stream moves past this state even when the entity has
    // no motion object.
    ReadNetMotion(reader, state);
    gcEntityMotion* motion = entity->GetMotion();
    if (!motion) return;
    motion->m_fSpeedFactor = state.fSpeed;
    motion->m_moveDirection = state.direction;
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    // Only the position row is replaced. Without a snap the present rotation stays and the new
    // angles go to m_targetAngles below.
    transform[3] = state.position;
    if (snap) transform.SetHeadingPitchRoll(state.angles.x, state.angles.y, state.angles.z);
    entity->SnapTo(transform, snap);
    motion->m_nInterpolationSteps = 0;
    if (!snap) motion->m_targetAngles = state.angles;
}
