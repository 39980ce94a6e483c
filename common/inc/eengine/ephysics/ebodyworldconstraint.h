#pragma once
// The one kind of simulated constraint: a point of a body held in a box about its anchor and a body
// axis held within an angle (eBodyWorldConstraintConfig). It keeps the sub-object's index, never a
// pointer into the controller's states, so that the states may grow and a copy looks up its own.
// A sub-object past the controller's states leaves the constraint inert, with a warning.
//
// Type "eBodyWorldConstraint", "BodyWorldConstraint", id 607, parent eSimulatedConstraint, made by
// id (16-byte aligned). Its record is the base class's.

#include <cstdint>

#include "eengine/ephysics/esimulatedconstraint.h"
#include "mmath/mvector3.h"

class eBodyWorldConstraintConfig;
struct eSimulatedState;

class alignas(16) eBodyWorldConstraint : public eSimulatedConstraint {
public:
    static cType* Type();

    explicit eBodyWorldConstraint(cBase* owner = nullptr) : eSimulatedConstraint(owner) {}

    cType* GetType() const override;
    // The settings, then Init against the copy's own controller (its owner) when it has one.
    void CopyFrom(const cBase* source) override;

    // Changes nothing and returns false: the step applies no constraints.
    bool Apply(float dt) override;
    // Asserts an eBodyWorldConstraintConfig; anchors at the sub-object's body and caches its inverse
    // mass and inertia.
    void Init(ePhysicsConstraintConfig* config, eSimulatedController* controller) override;
    // Anchor = body position + the body's rotation of the local point.
    void Rebase() override;

    const mVector3& GetAnchor() const { return m_vAnchor; }
    float GetInverseMass() const { return m_fInverseMass; }
    const mVector3& GetInverseInertia() const { return m_vInverseInertia; }
    eBodyWorldConstraintConfig* GetConfig() const { return m_pConfig; }
    // The constrained state; null when inert or invalid.
    eSimulatedState* GetState() const;

private:
    eBodyWorldConstraintConfig* m_pConfig = nullptr;
    eSimulatedController* m_pController = nullptr;
    int32_t m_nSubObject = -1;  // -1: inert
    float m_fInverseMass = 0.0f;
    mVector3 m_vInverseInertia = mVector3::Zero();
    mVector3 m_vAnchor = mVector3::Zero();
};
