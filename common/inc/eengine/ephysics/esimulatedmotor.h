#pragma once
// A motor that turns one body of a simulated controller. The controller makes one per motor config
// of its template (in its pool, as their owner) and lists it in the physics world's motor ring
// while it is in physics; the world applies every listed motor once per substep, before the
// controllers' forces.
//
// Type "eSimulatedMotor", "SimulatedMotor", id 609, parent cBase, abstract. Record, version 1 (1
// only): the cBase part.

#include <cstdint>

#include "ccore/cbase.h"

class ePhysicsMotorConfig;
class eSimpleMotorConfig;
class eSimulatedController;

class eSimulatedMotor : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eSimulatedMotor(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override = 0;

    // Drives the body over dt.
    virtual bool Apply(float dt) = 0;
    // Binds the motor to its settings and to the controller whose sub-object it drives.
    virtual void Init(ePhysicsMotorConfig* config, eSimulatedController* controller) = 0;

    eSimpleMotorConfig* GetConfig() const { return m_pConfig; }

    eSimulatedMotor* m_pNext = nullptr;  // the world's motor ring
    eSimulatedMotor* m_pPrev = nullptr;

protected:
    eSimpleMotorConfig* m_pConfig = nullptr;

private:
    struct Record;
};
