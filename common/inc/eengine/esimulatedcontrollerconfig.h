#pragma once
// The physical settings of one simulated collider: mass, damping per substep in air and in fluids,
// fluid drag, buoyancy and the flag word, with the inverse mass and local inverse inertia that the
// template computes from the collider's shape.
// TODO(simulated bodies): the mass properties from the mesh (the template's SetMesh), the collider
// name, the type record and the version-7 record.

#include <cstdint>

#include "eengine/ephysicscontrollerconfig.h"
#include "mmath/mvector3.h"

class eSimulatedControllerConfig : public ePhysicsControllerConfig {
public:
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

    explicit eSimulatedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}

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
};
