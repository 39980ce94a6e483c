/*
 * Moves a flier straight from its animation, without a physics request. Move computes the
 * transform and hands it to Finish at once; PostPhysicsMove calls Finish again with the transform
 * the entity then has. Finish is the shared last step, which also flags a navigating motion's
 * position as current.
 */
#include "gcgamecore/gcentity/gcnpcflyingcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "mmath/mmatrix4.h"

// clang-format off
cCLASS(gcNPCFlyingController, "NPC Flying Controller", 431,
       cRecord<gcNPCFlyingController, gcFlyingController, gcNPCFlyingController::VERSION, 1,
               cOnCopy<&gcNPCFlyingController::CopyDesiredAngles>>);
// clang-format on

void gcNPCFlyingController::Finish(cTime dt, const mMatrix4& matrix) {
    FinishMove(dt, matrix);
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (motion && motion->IsNavigating()) motion->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
}

void gcNPCFlyingController::Move(cTime dt) {
    UpdateAnimation(dt);
    gcEntity* entity = GetEntity();
    // The animation has advanced by now, so an attached flier keeps animating while its own
    // movement is skipped.
    if (!entity || entity->IsAttached()) return;
    mMatrix4 matrix;
    MoveByAnimation(dt, matrix, &m_desiredAngles);
    if (const gcEntityMotion* motion = entity->GetMotion();
        motion && motion->HasFlags(gcEntityMotion::MF_PATH_BASE_OFFSET))
        SmoothPathHeight(matrix[3]);
    // Nothing moves a flier after the physics step: its computed move is its move.
    Finish(dt, matrix);
}

void gcNPCFlyingController::PostPhysicsMove(cTime dt) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    mMatrix4 matrix;
    // The entity's own world transform is used here, as no physics result exists to ask for.
    entity->GetLocalToWorld(matrix);
    Finish(dt, matrix);
}
