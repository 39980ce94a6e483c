#pragma once
// The vehicles' controller: abstract, and physics-driven from the start.
//
// Type "gcVehicleController", "Vehicle Controller", id 572, parent gcCreatureController; abstract.
// Record, version 1 only: the creature block.

#include <cstdint>

#include "gcgamecore/gcentity/gccreaturecontroller.h"

class gcVehicleController : public gcCreatureController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcVehicleController(cBase* owner = nullptr) : gcCreatureController(owner) {
        m_nControllerFlags |= CF_PHYSICS_DRIVEN;
    }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
