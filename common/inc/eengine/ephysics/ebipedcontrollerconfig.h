#pragma once
// The config of one candidate movement collider of a biped: its name and the mass the biped reports
// to the solver (the biped never rotates the collider).
//
// Type "eBipedControllerConfig", "BipedControllerConfig", id 576, parent ePhysicsControllerConfig,
// made by id. Record, version 4 (2 to 4 read): the base record; in versions 2 and 3 a collision mask
// (u32) that moves into the owning template while its mask is still 1 (dropped otherwise); from
// version 3 the mass (float).

#include <cstdint>

#include "eengine/ephysics/ephysicscontrollerconfig.h"

class eBipedControllerConfig : public ePhysicsControllerConfig {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST_VERSION = 2;

    static cType* Type();

    // Mass 1.
    explicit eBipedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The name and the mass.
    void CopyFrom(const cBase* source) override;

    // 1 / mass; 0 (immovable) for a mass that is not positive and finite.
    float GetInverseMass() const;

    float m_fMass = 1.0f;

private:
    struct Record;
};
