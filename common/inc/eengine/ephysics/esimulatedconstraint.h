#pragma once
// A constraint that ties one body of a simulated controller to the world. The controller makes one
// per constraint config of its template (in its pool, as their owner), anchors it with Init and
// re-anchors it with ResetConstraints. The physics step never applies constraints.
//
// Type "eSimulatedConstraint", "SimulatedConstraint", id 606, parent cBase, abstract. Record,
// version 1 (1 only): the cBase part.

#include <cstdint>

#include "ccore/cbase.h"

class ePhysicsConstraintConfig;
class eSimulatedController;

class eSimulatedConstraint : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eSimulatedConstraint(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override = 0;

    // The constraint's correction over dt; true when it applied one.
    virtual bool Apply(float dt) = 0;
    // Binds the constraint to its settings and to the controller whose sub-object it holds.
    virtual void Init(ePhysicsConstraintConfig* config, eSimulatedController* controller) = 0;
    // Re-anchors to the body's current transform.
    virtual void Rebase() = 0;

private:
    struct Record;
};
