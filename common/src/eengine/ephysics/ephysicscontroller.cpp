/*
 * Registers the base controller class with no recorded fields of its own and gives do-nothing
 * defaults, so derived controllers override what they need; the mask reads 0.
 */
#include "eengine/ephysics/ephysicscontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(ePhysicsController, "PhysicsController", 562,
              cRecord<ePhysicsController, cBase, ePhysicsController::VERSION, ePhysicsController::VERSION>);

void ePhysicsController::AddPseudoVelocity(int, const mVector3&) {}

void ePhysicsController::ResetConstraints() {}

void ePhysicsController::OnReset() {}

uint32_t ePhysicsController::GetCollisionMask() const { return 0; }

void ePhysicsController::SetCollisionMask(uint32_t) {}
