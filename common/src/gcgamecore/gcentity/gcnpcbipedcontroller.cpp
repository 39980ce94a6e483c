/*
 * Drives a biped in two phases around the physics step. Move turns animation into a wanted
 * transform and requests it; PostPhysicsMove then finishes with the transform that was actually
 * reached.
 */
#include "gcgamecore/gcentity/gcnpcbipedcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "mmath/mmatrix4.h"

cCLASS(gcNPCBipedController, "NPC Biped Controller", 257,
       cRecord<gcNPCBipedController, gcBipedController, gcNPCBipedController::VERSION, 1>);

void gcNPCBipedController::Move(cTime dt) {
    UpdateAnimation(dt);
    gcEntity* entity = GetEntity();
    // An attached entity still animates but requests no move.
    if (!entity || entity->IsAttached()) return;
    mMatrix4 matrix;
    BipedMoveByAnimation(dt, matrix, m_desiredAngles);
    if (const gcEntityMotion* motion = entity->GetMotion();
        motion && motion->HasFlags(gcEntityMotion::MF_PATH_BASE_OFFSET))
        SmoothPathHeight(matrix[3]);
    RequestPhysicsMove(dt, matrix);
}

void gcNPCBipedController::PostPhysicsMove(cTime dt) {
    TakeVerticalSpeed();
    gcEntity* entity = GetEntity();
    if (!entity) return;
    mMatrix4 transform;
    // Without a reached transform the move is finished where the entity already stands.
    if (!GetReachedTransform(transform)) entity->GetLocalToWorld(transform);
    FinishMove(dt, transform);
    gcEntityMotion* motion = entity->GetMotion();
    // Set after FinishMove, once the position is final for this step.
    if (motion && motion->IsNavigating()) motion->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
}
