#pragma once
// The settings of one simple motor: the body axis it turns about, the target speed factor, the
// torque strength, the driven sub-object, whether it starts enabled and whether it sets the spin
// (velocity mode) or applies torque.
//
// Type "eSimpleMotorConfig", "SimpleMotorConfig", id 611, parent ePhysicsMotorConfig. Record,
// version 3 (1 to 3 read): the base record, axis, speed, strength, sub-object (u32); enabled from
// version 2, velocity mode from 3. Missing booleans keep their defaults.

#include <cstdint>

#include "eengine/ephysics/ephysicsmotorconfig.h"
#include "mmath/mvector3.h"

class alignas(16) eSimpleMotorConfig : public ePhysicsMotorConfig {
public:
    static constexpr uint32_t VERSION = 3;

    static cType* Type();

    explicit eSimpleMotorConfig(cBase* owner = nullptr) : ePhysicsMotorConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The name and every setting.
    void CopyFrom(const cBase* source) override;
    // eSimpleMotor.
    cType* GetInstanceType() const override;

    mVector3 m_vAxis = mVector3(0.0f, 0.0f, 1.0f);  // body frame
    float m_fSpeed = 45.0f;
    float m_fStrength = 0.1f;
    uint32_t m_nSubObject = 0;
    bool m_bEnabled = true;
    bool m_bVelocityMode = false;

private:
    struct Record;
};
