#pragma once
// The one kind of simulated motor (eSimpleMotorConfig): in velocity mode it sets the body's spin
// about the axis to speed x dt every substep; in torque mode it applies the strength along the axis
// less a damping of the spin. It keeps the sub-object's index and looks the state up, so a copy
// drives its own controller's body; a sub-object past the states leaves it inert, with a warning.
//
// Type "eSimpleMotor", "SimpleMotor", id 610, parent eSimulatedMotor, made by id. Its record is
// the base class's.

#include <cstdint>

#include "eengine/ephysics/esimulatedmotor.h"

class eSimpleMotor : public eSimulatedMotor {
public:
    static cType* Type();

    explicit eSimpleMotor(cBase* owner = nullptr) : eSimulatedMotor(owner) {}

    cType* GetType() const override;
    // The settings, never the ring links; then Init against the copy's own controller (its owner).
    void CopyFrom(const cBase* source) override;

    // Nothing while disabled or inert; true.
    bool Apply(float dt) override;
    // Asserts an eSimpleMotorConfig; takes its sub-object and enabled flag.
    void Init(ePhysicsMotorConfig* config, eSimulatedController* controller) override;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    int32_t GetSubObject() const { return m_nSubObject; }

private:
    bool m_bEnabled = false;
    eSimulatedController* m_pController = nullptr;
    int32_t m_nSubObject = -1;  // -1: inert
};
