/*
 * Drives a model with a single rigid body. GetRootState checks that there is exactly one usable
 * body, and the add, transform and bounds methods build on it. AddToPhysics prepares the body,
 * attaches it to the model through a hook and then joins the simulation; RemoveFromPhysics undoes
 * this.
 */
#include "eengine/ephysics/erigidbodycontroller.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esimulatedcontrollerconfig.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"

cCLASS_NOCOPY(eRigidBodyController, "RigidBodyController", 564,
              cRecord<eRigidBodyController, eSimulatedController, 1, 1>);

void eRigidBodyController::CopyFrom(const cBase* source) {
    const auto* other = DynamicCast<eRigidBodyController>(source);
    if (!other || other == this) return;
    m_pTemplate = other->m_pTemplate;
    m_pModel = other->m_pModel;
    m_bNoGravity = other->m_bNoGravity;
    m_vGravityDir = other->m_vGravityDir;
    m_fGravityScale = other->m_fGravityScale;
    m_nCollisionMask = other->m_nCollisionMask;
    CopyStates(*other);
}

void eRigidBodyController::CopyStates(const eRigidBodyController& other) {
    m_state.SetSize(other.m_state.GetSize(), eSimulatedState());
    for (int i = 0; i < m_state.GetSize(); ++i) {
        // The assignment copies the whole state, so the own body pointer is saved and put back;
        // otherwise both controllers would drive the same body.
        eRigidBodyState* own = m_state[i].pBody;
        m_state[i] = other.m_state[i];
        m_state[i].pBody = own;
    }
}

// Null unless there is one config and one valid state whose body has a shape on node 0. Callers
// treat null as nothing to do.
eSimulatedState* eRigidBodyController::GetRootState() {
    if (!m_pTemplate || m_pTemplate->config.GetSize() != 1) return nullptr;
    cASSERTEXPR(m_state.GetSize() == 1, "m_state.GetSize( ) == 1", nullptr);
    if (m_state.GetSize() != 1 || !m_state[0].IsValid() || !m_state[0].pBody->pShape) return nullptr;
    const eShape& shape = *m_state[0].pBody->pShape;
    if (shape.GetNodeIndex() != 0) {
        cLogWarning(
            "Warning: rigid body controller is trying to use a shape [%s] not attached to the mesh root",
            shape.GetShapeName().c_str());
        return nullptr;
    }
    return &m_state[0];
}

void eRigidBodyController::AddToPhysics(eDynamicModel* model) {
    eSimulatedState* state = GetRootState();
    if (!state) return;
    state->vForce = mVector3::Zero();
    state->vTorque = mVector3::Zero();
    eRigidBodyState& body = *state->pBody;
    body.collisionMask = m_nCollisionMask;
    const uint32_t flags = state->pConfig->m_nFlags;
    if (flags & eSimulatedControllerConfig::SCF_REPORTCOLLISIONS) body.SetFlags(RBSF_REPORTCOLLISIONS, 0);
    if (flags & eSimulatedControllerConfig::SCF_TRIGGERCONTACTS) body.SetFlags(RBSF_TRIGGERCONTACTS, 0);
    // Also clears the sleeping flag, so a body that must not sleep does not start out asleep.
    if (flags & eSimulatedControllerConfig::SCF_NEVERSLEEP) body.SetFlags(RBSF_NEVERSLEEP, RBSF_SLEEPING);
    if (GetModelHooks().pAttachBody) GetModelHooks().pAttachBody(model, &body, this, RBSF_SIMULATED);
    // Done after the hook, so the body enters the simulation at rest even if attaching gave it a
    // velocity.
    for (int i = 0; i < m_state.GetSize(); ++i) {
        if (!m_state[i].pBody) continue;
        m_state[i].pBody->vLinearVelocity = mVector3::Zero();
        m_state[i].pBody->vAngularVelocity = mVector3::Zero();
    }
    body.ClearBounds();
    if (body.pTreeNode) body.UpdateTreeNode();
    // Joins the simulation last, once flags, velocities and bounds are set.
    eSimulatedController::AddToPhysics(model);
}

void eRigidBodyController::RemoveFromPhysics(eDynamicModel* model) {
    // Repeats the checks without GetRootState, so a body whose shape is gone or off the root is
    // still detached.
    if (!m_pTemplate || m_pTemplate->config.GetSize() != 1) return;
    cASSERTEXPR(m_state.GetSize() == 1, "m_state.GetSize( ) == 1", nullptr);
    if (m_state.GetSize() != 1 || !m_state[0].IsValid()) return;
    eRigidBodyState& body = *m_state[0].pBody;
    body.collisionMask = 0;
    // The never-sleep flag is the config's, set by the add; the model's own controller may sleep.
    body.SetFlags(0, RBSF_REPORTCOLLISIONS | RBSF_TRIGGERCONTACTS | RBSF_NEVERSLEEP);
    if (GetModelHooks().pAttachBody) GetModelHooks().pAttachBody(model, &body, nullptr, 0);
    eSimulatedController::RemoveFromPhysics(model);
}

void eRigidBodyController::GetModelTransform(mMatrix4& out, eDynamicModel*) {
    const eSimulatedState* state = GetRootState();
    // The caller's matrix is left unchanged here.
    if (!state) return;
    const eRigidBodyState& body = *state->pBody;
    if (body.HasFlags(RBSF_FOLLOWSMODEL) && body.pGeom) {
        out = body.pGeom->GetLocalToWorld();
        return;
    }
    mMatrix4 offset;
    // Takes the shape's own offset back out of the body transform: with no rotation, a shape 1
    // above the root and a body at height 5 put the model at height 4.
    offset.SetInverse(body.pShape->GetLocalTransform());
    out.Multiply(offset, body.transform);
}

void eRigidBodyController::GetWorldBounds(mBox& box, mVector3& position) {
    // These values stand when there is no usable body: an empty box and the origin.
    box.SetEmpty();
    position = mVector3::Zero();
    const eSimulatedState* state = GetRootState();
    if (!state) return;
    state->pBody->ComputeTightBox(box);
    position = state->pBody->GetPosition();
}
