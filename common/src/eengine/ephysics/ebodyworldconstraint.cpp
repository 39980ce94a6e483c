/*
 * Ties one sub-object of a simulated controller to an anchor point in the world. Init checks the
 * config, resolves the sub-object, caches its inverse mass and inertia, then calls Rebase to place
 * the anchor from the body's current pose. GetState guards that last step by returning null unless
 * controller, index and state are all valid.
 */
#include "eengine/ephysics/ebodyworldconstraint.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "eengine/ephysics/ebodyworldconstraintconfig.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimulatedcontroller.h"

cCLASS_TYPE(eBodyWorldConstraint, "BodyWorldConstraint", 607, eSimulatedConstraint);

void eBodyWorldConstraint::CopyFrom(const cBase* source) {
    const auto* other = DynamicCast<eBodyWorldConstraint>(source);
    if (!other || other == this) return;
    m_pConfig = other->m_pConfig;
    m_nSubObject = other->m_nSubObject;
    m_fInverseMass = other->m_fInverseMass;
    m_vInverseInertia = other->m_vInverseInertia;
    m_vAnchor = other->m_vAnchor;
    // The source's controller is not taken over. The copy binds to its own owner, and Init then
    // recomputes the mass data and anchor copied above.
    m_pController = nullptr;
    if (auto* controller = DynamicCast<eSimulatedController>(GetOwner()); controller && m_pConfig)
        Init(m_pConfig, controller);
}

bool eBodyWorldConstraint::Apply(float) { return false; }

void eBodyWorldConstraint::Init(ePhysicsConstraintConfig* config, eSimulatedController* controller) {
    const bool right = config && config->IsA(eBodyWorldConstraintConfig::Type());
    cASSERTEXPR(right, "pC->IsA( eBodyWorldConstraintConfig::Type( ) )", nullptr);
    m_pConfig = right ? static_cast<eBodyWorldConstraintConfig*>(config) : nullptr;
    m_pController = controller;
    m_nSubObject =
        m_pConfig && controller ? controller->CheckSubObject(m_pConfig->m_nSubObject, "Constraint") : -1;
    // A null controller or a config of the wrong type also arrives here as -1, so both pointers
    // are set below.
    if (m_nSubObject < 0) return;
    controller->GetInverseMass(m_nSubObject, m_fInverseMass, m_vInverseInertia);
    Rebase();
}

eSimulatedState* eBodyWorldConstraint::GetState() const {
    if (!m_pController || m_nSubObject < 0 || m_nSubObject >= m_pController->GetNumStates()) return nullptr;
    eSimulatedState& state = m_pController->GetState(m_nSubObject);
    return state.IsValid() ? &state : nullptr;
}

void eBodyWorldConstraint::Rebase() {
    const eSimulatedState* state = GetState();
    if (!state) return;
    const eRigidBodyState& body = *state->pBody;
    mVector3 turned;
    // The local point is only turned here; the body's position is added in the next step.
    turned.Rotate(m_pConfig->m_vLocalPoint, body.transform);
    m_vAnchor.Add(body.GetPosition(), turned);
}
