/*
 * Reads and writes the template's gravity factor, and derives the inverse mass and inertia of its
 * simulated configs from a mesh. SetMesh drives the second part: it clears each config, then
 * ComputeMassProperties finds the collider by the config's name and inverts its mass and inertia.
 * An inverse of 0 means locked, so whatever is not computed stays locked instead of keeping values
 * from an earlier mesh.
 */
#include "eengine/ephysics/esimulatedcontrollertemplate.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedcontrollerconfig.h"

cCLASS_TYPE(eSimulatedControllerTemplate, "SimulatedControllerTemplate", 560, ePhysicsControllerTemplate);

#if !defined(KG_FINAL)
void eSimulatedControllerTemplate::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    ePhysicsControllerTemplate::Write(file);
    block << m_fGravityFactor;
    block.End();
}
#endif

bool eSimulatedControllerTemplate::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The base class is not read when the version is too old, and the later reads depend on ok,
    // but block.End below runs either way.
    bool ok = block.IsVersion(OLDEST_VERSION) && ePhysicsControllerTemplate::Read(file, pool);
    // Version 5 keeps the body settings in the template. They go into config entry 0, so the base
    // class must be read before them.
    if (ok && block.GetVersion() == 5) ReadOldSettings(block);
    if (ok && block.GetVersion() >= 6) block >> m_fGravityFactor;
    if (ok) ClampGravityFactor();
    if (ok && block.HasFailed()) ok = false;
    if (!ok) cRecordReadFailed(block, Type(), OLDEST_VERSION);
    block.End();
    return ok;
}

void eSimulatedControllerTemplate::ReadOldSettings(cReadBlock& block) {
    float mass = 1.0f, linear = 1.0f, angular = 1.0f, drag = 0.25f, buoyancy = 1.3f;
    block >> mass >> linear >> angular >> m_fGravityFactor >> drag >> buoyancy;
    // The mask follows the floats in the block and is read even when there is no config to take
    // them.
    collisionMask.Read(block);
    eSimulatedControllerConfig* first = config.GetSize() > 0 ? GetSimulatedConfig(0) : nullptr;
    if (!first) return;
    first->m_fMass = mass;
    first->m_fLinearDamping = linear;
    first->m_fAngularDamping = angular;
    first->m_fFluidDrag = drag;
    first->m_fBuoyancy = buoyancy;
    // The config's own clamp on reading has not seen these values.
    first->ClampValues();
}

void eSimulatedControllerTemplate::ClampGravityFactor() {
    constexpr float limit = eSimulatedControllerConfig::MAX_FACTOR;
    float clamped = std::isfinite(m_fGravityFactor) ? m_fGravityFactor : 1.0f;
    clamped = clamped < -limit ? -limit : (clamped > limit ? limit : clamped);
    if (clamped == m_fGravityFactor) return;
    cLogWarning("Simulated controller template: gravity factor of %g clamped to %g", double(m_fGravityFactor),
                double(clamped));
    m_fGravityFactor = clamped;
}

void eSimulatedControllerTemplate::CopyFrom(const cBase* source) {
    ePhysicsControllerTemplate::CopyFrom(source);
    if (const auto* other = DynamicCast<eSimulatedControllerTemplate>(source))
        m_fGravityFactor = other->m_fGravityFactor;
}

// Gives null for an entry of another type; i must be below config.GetSize().
eSimulatedControllerConfig* eSimulatedControllerTemplate::GetSimulatedConfig(int i) const {
    return DynamicCast<eSimulatedControllerConfig>(config.GetAt(i));
}

void eSimulatedControllerTemplate::SetMesh(const cHandleT<eDynamicMesh>& mesh) {
    // Setting the same handle again recomputes nothing, even if a config's mass or flags have
    // changed.
    if (mesh == hMesh) return;
    hMesh = mesh;
    const cObject* object = static_cast<const cHandle&>(mesh).Get();
    const eSimulatedController::ModelHooks& hooks = eSimulatedController::GetModelHooks();
    // A placeholder counts as not loaded: the configs are cleared and stay locked, and the
    // assertion holds.
    const bool loaded = object && !object->IsPlaceholder();
    const bool dynamic = loaded && hooks.pIsDynamicMesh && hooks.pIsDynamicMesh(object);
    cASSERTEXPR(!loaded || dynamic, "hMesh->IsA( eDynamicMesh::Type( ) )", nullptr);
    for (int i = 0; i < config.GetSize(); ++i) {
        eSimulatedControllerConfig* simulated = GetSimulatedConfig(i);
        if (!simulated) continue;
        simulated->ClearMassProperties();
        if (dynamic) ComputeMassProperties(*simulated, *object);
    }
}

namespace {

const char* ObjectName(const cObject& object) {
    return object.GetNameRecord().IsEmpty() ? "( Unnamed )" : object.GetNameRecord().GetString();
}

// 1 / value, or 0 with a warning where the value cannot give a finite one (0, negative, not finite,
// or so small that the inverse overflows).
float Inverse(float value, const char* what, const eShape& shape) {
    // A mass of 4 gives 0.25; 1e-39 is positive and finite, but its inverse passes the largest
    // float, so it gives 0.
    if (std::isfinite(value) && value > 0.0f && std::isfinite(1.0f / value)) return 1.0f / value;
    cLogWarning("Simulated collider [%s] has %s %g: treated as locked", shape.GetShapeName().c_str(), what,
                double(value));
    return 0.0f;
}

}  // namespace

void eSimulatedControllerTemplate::ComputeMassProperties(eSimulatedControllerConfig& simulated,
                                                         const cObject& mesh) const {
    const eShape* shape = eSimulatedController::GetModelHooks().pFindMeshCollider(&mesh, simulated.m_name);
    if (!shape) return;
    if (shape->IsA(eMeshShape::Type())) {
        cLogWarning(
            "Simulated object trying to use a mesh shape [%s] on mesh [%s] as movement collider. This "
            "is not allowed",
            shape->GetShapeName().c_str(), ObjectName(mesh));
        return;
    }
    const uint32_t flags = simulated.m_nFlags;
    // SCF_IMMOVABLE stops just the linear part: the inertia below still comes from m_fMass, so the
    // body can turn unless its axes are locked too.
    simulated.m_fInverseMass = (flags & eSimulatedControllerConfig::SCF_IMMOVABLE)
                                   ? 0.0f
                                   : Inverse(simulated.m_fMass, "mass", *shape);
    // The inverse inertia is still zero from SetMesh's clearing, which locks rotation.
    if (flags & eSimulatedControllerConfig::SCF_NOROTATION) return;
    mVector3 inertia;
    shape->ComputeInertia(simulated.m_fMass, inertia);
    mVector3& inverse = simulated.m_vInverseInertia;
    // A locked axis skips Inverse and its warning. Inertia (2, 4, 0) with SCF_LOCKX gives (0,
    // 0.25, 0), with a warning for z alone.
    inverse.x =
        (flags & eSimulatedControllerConfig::SCF_LOCKX) ? 0.0f : Inverse(inertia.x, "inertia", *shape);
    inverse.y =
        (flags & eSimulatedControllerConfig::SCF_LOCKY) ? 0.0f : Inverse(inertia.y, "inertia", *shape);
    inverse.z =
        (flags & eSimulatedControllerConfig::SCF_LOCKZ) ? 0.0f : Inverse(inertia.z, "inertia", *shape);
}
