#pragma once
// The template of simulated controllers: its collider configs (eSimulatedControllerConfig), the
// constraint and motor configs, and one gravity factor for every body of the controller, which
// scales gravity and buoyancy alike. Binding a mesh computes each config's mass properties from the
// mesh's collider shape of its name.
//
// Type "eSimulatedControllerTemplate", "SimulatedControllerTemplate", id 560, parent
// ePhysicsControllerTemplate, abstract. Record, version 6 (5 and 6 read): the base record, then the
// gravity factor. Version 5 held mass, linear and angular damping of the first config, the gravity
// factor, fluid drag and buoyancy of the first config and the template's mask; without a first
// config those values are read and dropped.

#include <cstdint>

#include "eengine/ephysics/ephysicscontrollertemplate.h"

class cObject;
class eShape;
class eSimulatedControllerConfig;

class eSimulatedControllerTemplate : public ePhysicsControllerTemplate {
public:
    static constexpr uint32_t VERSION = 6;
    static constexpr uint32_t OLDEST_VERSION = 5;

    static cType* Type();

    explicit eSimulatedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Pure; the body copies the base template and the gravity factor.
    void CopyFrom(const cBase* source) override = 0;

    // Nothing for the handle already bound. A null or placeholder mesh makes every config massless
    // and rotation-free; otherwise (asserting a dynamic mesh) each config takes the inverse mass and
    // inverse inertia of the mesh's collider of its name. A missing collider, or a mesh shape
    // (warned), leaves the config massless.
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override;
    cType* GetControllerType() const override = 0;

    float GetGravityFactor() const { return m_fGravityFactor; }
    void SetGravityFactor(float factor) { m_fGravityFactor = factor; }
    // Config i as a simulated config; null when it is none.
    eSimulatedControllerConfig* GetSimulatedConfig(int i) const;

protected:
    float m_fGravityFactor = 1.0f;

private:
    // Version 5: the settings that now live in the first config.
    void ReadOldSettings(cReadBlock& block);
    // A non-finite stored factor reads as 1, one beyond the largest factor as that; warned of.
    void ClampGravityFactor();
    // The config's mass properties from the mesh's collider shape of its name.
    void ComputeMassProperties(eSimulatedControllerConfig& config, const cObject& mesh) const;
};
