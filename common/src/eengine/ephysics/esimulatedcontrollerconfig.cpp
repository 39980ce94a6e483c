/*
 * Reads, copies and clamps the settings of a simulated body: mass, damping, fluid factors and
 * flags. Reading runs through the record, which calls ReadOldFlags for older blocks and
 * ClampValues at the end. The inverse mass and inertia are outside the record;
 * eSimulatedControllerTemplate computes them for its mesh after ClearMassProperties.
 */
#include "eengine/ephysics/esimulatedcontrollerconfig.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"

using eSCC = eSimulatedControllerConfig;

cCLASS_NOCOPY(
    eSimulatedControllerConfig, "SimulatedControllerConfig", 574,
    cRecord<eSCC, ePhysicsControllerConfig, eSCC::VERSION, 1, cField<&eSCC::m_fMass>,
            cField<&eSCC::m_fLinearDamping>, cField<&eSCC::m_fAngularDamping>,
            cField<&eSCC::m_fFluidLinearDamping, 4>, cField<&eSCC::m_fFluidAngularDamping, 4>,
            cField<&eSCC::m_fFluidDrag>, cField<&eSCC::m_fVerticalFluidDrag, 4>, cField<&eSCC::m_fBuoyancy>,
            cOnRead<&eSCC::ReadOldMask, 1, 6>, cField<&eSCC::m_nFlags, 6>, cOnRead<&eSCC::ReadOldFlags, 1, 5>,
            cOnRead<&eSCC::ClampValues>>);

// The record copies just its own fields, so the two computed inverses are carried over by hand; a
// source of another type leaves them as they were.
void eSimulatedControllerConfig::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    if (const auto* other = DynamicCast<eSimulatedControllerConfig>(source)) {
        m_fInverseMass = other->m_fInverseMass;
        m_vInverseInertia = other->m_vInverseInertia;
    }
}

// With zero inverses no push or twist moves the body, so a config that gets no usable collider
// stays locked.
void eSimulatedControllerConfig::ClearMassProperties() {
    m_fInverseMass = 0.0f;
    m_vInverseInertia = mVector3::Zero();
}

void eSimulatedControllerConfig::ReadOldFlags(cReadBlock& block) {
    const uint32_t version = block.GetVersion();
    // The file's order of the booleans, with the first version holding each.
    static constexpr struct {
        uint32_t nFirst;
        uint32_t nBit;
    } BOOLEANS[] = {{2, SCF_REPORTCOLLISIONS},
                    {2, SCF_TRIGGERCONTACTS},
                    {3, SCF_NOROTATION},
                    {5, SCF_IMMOVABLE},
                    {4, SCF_SPLITDRAG}};
    m_nFlags = 0;
    for (const auto& entry : BOOLEANS) {
        // A skipped boolean is absent from the block, so nothing is read for it: version 4 reads
        // four and passes over SCF_IMMOVABLE, which stands before SCF_SPLITDRAG though it came
        // later.
        if (version < entry.nFirst) continue;
        bool on = false;
        block >> on;
        if (on) m_nFlags |= entry.nBit;
    }
}

namespace {

// A non-finite value takes its default, and every value stays in its range: a damping factor in
// [0, 1] (above 1 it would speed the body up every substep), the others where the forces they scale
// stay finite.
void Clamp(float& value, float fallback, float low, float high, const char* name) {
    float clamped = std::isfinite(value) ? value : fallback;
    clamped = clamped < low ? low : (clamped > high ? high : clamped);
    // NaN equals nothing, so it gets past this test and is replaced.
    if (clamped == value) return;
    cLogWarning("Simulated controller config: %s of %g clamped to %g", name, double(value), double(clamped));
    value = clamped;
}

}  // namespace

void eSimulatedControllerConfig::ClampValues() {
    // Zero and negative masses pass; the template gives them an inverse mass of 0.
    Clamp(m_fMass, 1.0f, -MAX_MASS, MAX_MASS, "mass");
    Clamp(m_fLinearDamping, 1.0f, 0.0f, 1.0f, "linear damping");
    Clamp(m_fAngularDamping, 1.0f, 0.0f, 1.0f, "angular damping");
    Clamp(m_fFluidLinearDamping, 0.98f, 0.0f, 1.0f, "fluid linear damping");
    Clamp(m_fFluidAngularDamping, 0.96f, 0.0f, 1.0f, "fluid angular damping");
    Clamp(m_fFluidDrag, 0.25f, -MAX_FACTOR, MAX_FACTOR, "fluid drag");
    Clamp(m_fVerticalFluidDrag, 0.25f, -MAX_FACTOR, MAX_FACTOR, "vertical fluid drag");
    Clamp(m_fBuoyancy, 1.3f, -MAX_FACTOR, MAX_FACTOR, "buoyancy");
}
