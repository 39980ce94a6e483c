#pragma once
// The walking settings of a biped and, through the base template's configs, its candidate movement
// colliders (eBipedControllerConfig). Each controller copies the maximum slope when it is
// initialised.
//
// Type "eBipedControllerTemplate", "BipedControllerTemplate", id 567, parent
// ePhysicsControllerTemplate, made by id. Record, version 4 (3 and 4 read): the base record, the
// gravity scale, then the maximum slope (floats). A slope outside [0, 90] is clamped, a gravity
// scale that is not finite becomes 1 and one beyond +-100 is clamped, each with a warning.

#include <cstdint>

#include "eengine/ephysics/ephysicscontrollertemplate.h"

class eBipedControllerTemplate : public ePhysicsControllerTemplate {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST_VERSION = 3;
    static constexpr float DEFAULT_MAX_SLOPE = 50.0f;
    // Largest gravity scale, either way, that a file may set.
    static constexpr float MAX_GRAVITY_SCALE = 100.0f;

    static cType* Type();

    // Maximum slope 50 degrees, gravity scale 1.
    explicit eBipedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base template, then the two settings.
    void CopyFrom(const cBase* source) override;

    // Nothing: bipeds need no mass properties from the mesh.
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override;
    // eBipedController.
    cType* GetControllerType() const override;

    float m_fGravityScale = 1.0f;
    // Steepest walkable slope, degrees.
    float m_fMaxSlope = DEFAULT_MAX_SLOPE;

private:
    struct Record;

    // Keeps values from a file usable: a NaN slope would make every contact a wall.
    void ClampValues();
};
