#pragma once
// The physical settings of one simulated collider, named after the collider: mass, damping per
// substep in air and in fluids, fluid drag, buoyancy and the flag word, with the inverse mass and
// local inverse inertia that the template computes from the collider's shape (never stored).
//
// Type "eSimulatedControllerConfig", "SimulatedControllerConfig", id 574, parent
// ePhysicsControllerConfig, abstract. Record, version 7 (1 to 7 read): the base record; mass,
// linear and angular damping; fluid linear and angular damping (from 4); fluid drag; vertical
// fluid drag (from 4); buoyancy; up to version 6 a collision mask, which moves into the owning
// template while that one still has the default mask 1; the flag word from version 6, booleans
// before it (0x1 and 0x2 from 2, 0x4 from 3, 0x40 from 5, 0x80 from 4, in that file order). Values
// an older block lacks keep their defaults. Non-finite values and dampings outside [0, 1] are
// clamped at read, with a warning.

#include <cstdint>

#include "eengine/ephysics/ephysicscontrollerconfig.h"
#include "mmath/mvector3.h"

class cReadBlock;

class eSimulatedControllerConfig : public ePhysicsControllerConfig {
public:
    static constexpr uint32_t VERSION = 7;
    // m_nFlags.
    static constexpr uint32_t SCF_REPORTCOLLISIONS = 0x1;
    static constexpr uint32_t SCF_TRIGGERCONTACTS = 0x2;
    static constexpr uint32_t SCF_NOROTATION = 0x4;
    static constexpr uint32_t SCF_LOCKX = 0x8;
    static constexpr uint32_t SCF_LOCKY = 0x10;
    static constexpr uint32_t SCF_LOCKZ = 0x20;
    static constexpr uint32_t SCF_IMMOVABLE = 0x40;
    static constexpr uint32_t SCF_SPLITDRAG = 0x80;
    static constexpr uint32_t SCF_NEVERSLEEP = 0x100;

    static cType* Type();

    explicit eSimulatedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Pure; the body copies the name, every setting and the computed mass properties.
    void CopyFrom(const cBase* source) override = 0;

    // No mass and no rotation: forces and impulses leave the body where it is.
    void ClearMassProperties();

    float m_fMass = 1.0f;
    float m_fLinearDamping = 1.0f;
    float m_fAngularDamping = 1.0f;
    float m_fFluidLinearDamping = 0.98f;
    float m_fFluidAngularDamping = 0.96f;
    float m_fFluidDrag = 0.25f;
    float m_fVerticalFluidDrag = 0.25f;
    float m_fBuoyancy = 1.3f;
    uint32_t m_nFlags = 0;
    // Computed, never stored: 0 for an immovable body, 0 per axis where rotation is locked.
    float m_fInverseMass = 0.0f;
    mVector3 m_vInverseInertia = mVector3::Zero();

    // The largest stored mass, and the largest factor of gravity, buoyancy or drag: beyond them the
    // forces they give overflow.
    static constexpr float MAX_MASS = 1.0e9f;
    static constexpr float MAX_FACTOR = 1000.0f;

    // Non-finite values to their defaults, dampings into [0, 1], masses and factors within their
    // largest; each change is warned of.
    void ClampValues();

private:
    struct Record;

    // Versions 1 to 5: the flag word from the booleans the version holds.
    void ReadOldFlags(cReadBlock& block);
};
