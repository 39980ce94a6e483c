/*
 * Moves an entity by its animation alone: MoveByAnimation gives the new placement, its height is
 * smoothed if the motion has the path offset flag, and FinishMove applies it.
 */
#include "gcgamecore/gcentity/gcsimplecontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "mmath/mmatrix4.h"

// clang-format off
cCLASS(gcSimpleController, "Simple Controller Template", 244,
       cRecord<gcSimpleController, gcEntityController, gcSimpleController::VERSION, 1,
               cOnCopy<&gcSimpleController::CopyControllerFields>>);
// clang-format on

namespace {
// Moves shorter than this are no moves: the entity stays exactly where it is.
constexpr float MIN_MOVE = 0.00001f;
}  // namespace

void gcSimpleController::Move(cTime dt) {
    UpdateAnimation(dt);
    gcEntity* entity = GetEntity();
    if (!entity || entity->IsAttached()) return;
    mMatrix4 current;
    entity->GetLocalToWorld(current);
    mMatrix4 matrix;
    MoveByAnimation(dt, matrix, nullptr);
    if (const gcEntityMotion* motion = entity->GetMotion();
        motion && motion->HasFlags(gcEntityMotion::MF_PATH_BASE_OFFSET))
        SmoothPathHeight(matrix[3]);
    // Comparing squares saves a root. Only the position row is put back, so a turn on the spot
    // still goes through.
    if (mVector3::DistanceSq(matrix[3], current[3]) <= MIN_MOVE * MIN_MOVE) matrix[3] = current[3];
    FinishMove(dt, matrix);
}
