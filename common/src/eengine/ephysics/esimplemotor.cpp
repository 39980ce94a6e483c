/*
 * Drives the spin of one controller sub-object about a configured axis, either by setting the spin
 * outright or by pushing with a damped torque. Init must bind the config and controller before
 * Apply can do anything. Copying binds the motor again to the controller that owns the copy.
 */
#include "eengine/ephysics/esimplemotor.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "mmath/mvector3.h"

cCLASS_TYPE(eSimpleMotor, "SimpleMotor", 610, eSimulatedMotor);

void eSimpleMotor::CopyFrom(const cBase* source) {
    const auto* other = DynamicCast<eSimpleMotor>(source);
    if (!other || other == this) return;
    m_pConfig = other->m_pConfig;
    m_bEnabled = other->m_bEnabled;
    m_nSubObject = other->m_nSubObject;
    // The source's controller is not kept. If this motor's owner is no simulated controller, the
    // pointer stays null and Apply does nothing.
    m_pController = nullptr;
    // Init resets the enabled flag from the config, so the copied runtime value is saved and put
    // back afterwards.
    const bool enabled = m_bEnabled;
    if (auto* controller = DynamicCast<eSimulatedController>(GetOwner()); controller && m_pConfig) {
        Init(m_pConfig, controller);
        m_bEnabled = enabled;
    }
}

void eSimpleMotor::Init(ePhysicsMotorConfig* config, eSimulatedController* controller) {
    const bool right = config && config->IsA(eSimpleMotorConfig::Type());
    cASSERTEXPR(right, "pC->IsA( eSimpleMotorConfig::Type( ) )", nullptr);
    m_pConfig = right ? static_cast<eSimpleMotorConfig*>(config) : nullptr;
    m_pController = controller;
    m_bEnabled = m_pConfig && m_pConfig->m_bEnabled;
    // An index past the controller's states becomes -1, which Apply treats as nothing to do.
    m_nSubObject =
        m_pConfig && controller ? controller->CheckSubObject(m_pConfig->m_nSubObject, "Motor") : -1;
}

bool eSimpleMotor::Apply(float dt) {
    // Init gives an index of 0 or more only when there is a config, so these tests also cover the
    // config used below.
    if (!m_bEnabled || m_nSubObject < 0 || !m_pController || m_nSubObject >= m_pController->GetNumStates())
        return true;
    const mVector3& axis = m_pConfig->m_vAxis;
    const float speed = m_pConfig->m_fSpeed;
    mVector3 linear, spin;
    m_pController->GetVelocity(m_nSubObject, linear, spin);
    if (m_pConfig->m_bVelocityMode) {
        mVector3 change;
        change.SetScaled(axis, speed * dt);
        // The change is target minus current spin, so the result is exactly axis * speed * dt, and
        // spin about other axes is removed.
        change -= spin;
        m_pController->AddVelocity(m_nSubObject, mVector3::Zero(), change);
        return true;
    }
    mVector3 torque;
    torque.SetScaled(axis, m_pConfig->m_fStrength);
    // The damping term divides by 2 s dt: without a speed or a step only the strength pushes.
    if (speed != 0.0f && dt != 0.0f) {
        mVector3 brake = spin;
        // With a unit axis, spin along it counts twice and spin across it once. At spin = axis *
        // speed * dt the brake is 2 * speed * dt along the axis, which cancels the strength
        // exactly: the torque vanishes at the speed that velocity mode sets.
        brake.AddScaled(axis, axis.Dot(spin));
        torque.AddScaled(brake, -m_pConfig->m_fStrength / (2.0f * speed * dt));
    }
    m_pController->AddLocalTorque(m_nSubObject, torque);
    return true;
}
