/*
 * Moves a player biped: Move requests the animation's transform from physics, and PostPhysicsMove
 * finishes with the one reached and raises touch events.
 */
#include "gcgamecore/gcentity/gcpcbipedcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "mmath/mmatrix4.h"

cCLASS(gcPCBipedController, "PC Biped Controller", 189,
       cRecord<gcPCBipedController, gcBipedController, gcPCBipedController::VERSION, 1>);

void gcPCBipedController::Move(cTime dt) {
    UpdateAnimation(dt);
    gcEntity* entity = GetEntity();
    if (!entity || entity->IsAttached()) return;
    mMatrix4 matrix;
    BipedMoveByAnimation(dt, matrix, m_desiredAngles);
    RequestPhysicsMove(dt, matrix);
}

void gcPCBipedController::PostPhysicsMove(cTime dt) {
    TakeVerticalSpeed();
    mMatrix4 reached;
    // With no reached transform there is nothing to finish, and touch events are left out too.
    if (!GetReachedTransform(reached)) return;
    FinishMove(dt, reached);
    RaiseTouchEvents();
}

void gcPCBipedController::OnSnapTo(const mMatrix4& transform, bool resetVelocity) {
    gcBipedController::OnSnapTo(transform, resetVelocity);
    // Without a reset the biped carries its velocity on through the snap.
    if (!resetVelocity) return;
    if (eBipedController* biped = GetBipedPhysics()) biped->m_vVelocity = mVector3::Zero();
}
