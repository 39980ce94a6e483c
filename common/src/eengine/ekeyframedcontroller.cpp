/*
 * Defines a physics controller that holds no motion: calls that would move or push it do nothing,
 * and queries give fixed resting values. Only Initialize does work, by passing on to the base
 * class.
 */
#include "eengine/ekeyframedcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

cCLASS_NOCOPY(eKeyframedController, "Keyframed Controller", 570,
              cRecord<eKeyframedController, ePhysicsController, eKeyframedController::VERSION,
                      eKeyframedController::VERSION>);

void eKeyframedController::CopyFrom(const cBase*) {}

// With callBase false nothing happens at all; otherwise the base always gets true.
void eKeyframedController::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) ePhysicsController::Initialize(pool, true);
}

void eKeyframedController::AddToPhysics(eDynamicModel*) {}

void eKeyframedController::RemoveFromPhysics(eDynamicModel*) {}

void eKeyframedController::GetModelTransform(mMatrix4&, eDynamicModel*) {}

float eKeyframedController::GetBaseOffset() { return 0.0f; }

// Both outputs are written, so a caller may pass uninitialised vectors.
void eKeyframedController::GetVelocity(int, mVector3& linear, mVector3& angular) {
    linear = mVector3::Zero();
    angular = mVector3::Zero();
}

void eKeyframedController::GetPointVelocity(int, const mVector3&, mVector3& out) { out = mVector3::Zero(); }

// In rigid body terms a zero inverse mass means infinite mass, so a solver that multiplies by it
// gets no change of velocity.
void eKeyframedController::GetInverseMass(int, float& inverseMass, mVector3& inverseInertia) {
    inverseMass = 0.0f;
    inverseInertia = mVector3::Zero();
}

// The identity, whatever was passed to SetPosition or MoveTo, as neither stores anything.
void eKeyframedController::GetTransform(int, mMatrix4& out) { out = mMatrix4::Identity(); }

void eKeyframedController::GetPosition(int, mVector3& out) { out = mVector3::Zero(); }

void eKeyframedController::SetPosition(int, const mVector3&) {}

void eKeyframedController::AddVelocity(int, const mVector3&, const mVector3&) {}

void eKeyframedController::AddForceAndTorque(int, const mVector3&, const mVector3&) {}

void eKeyframedController::AddImpulseAtPoint(int, const mVector3&, const mVector3&) {}

void eKeyframedController::AddForceAtPoint(int, const mVector3&, const mVector3&) {}

void eKeyframedController::MoveTo(int, const mMatrix4&, cTime) {}

// Null for every index, so callers must check before using the result.
eRigidBodyState* eKeyframedController::GetState(int) const { return nullptr; }

void eKeyframedController::Rest(eRigidBodyState&, const mMatrix4&) {}

void eKeyframedController::DeriveVelocities(eRigidBodyState&, const mMatrix4&, cTime) {}

void eKeyframedController::WakePartners(eRigidBodyState&) {}
