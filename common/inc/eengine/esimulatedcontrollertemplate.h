#pragma once
// The template of simulated controllers: its collider configs and one gravity factor for every
// body of the controller, which scales gravity and buoyancy alike.
// TODO(simulated bodies): SetMesh with the mass properties, the type record and the version-6 record.

#include "eengine/ephysicscontrollertemplate.h"

class eSimulatedControllerTemplate : public ePhysicsControllerTemplate {
public:
    explicit eSimulatedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    // Keeps the handle only.
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override;
    // eSimulatedController.
    cType* GetControllerType() const override;

    float GetGravityFactor() const { return m_fGravityFactor; }
    void SetGravityFactor(float factor) { m_fGravityFactor = factor; }

protected:
    float m_fGravityFactor = 1.0f;
};
