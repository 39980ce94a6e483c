#pragma once
// The template of keyframed controllers: its configs name the colliders; it needs nothing of the
// mesh. Dynamic model templates make one as their state controller when their record has none.
//
// Type "eKeyframedControllerTemplate", "KeyframedControllerTemplate", id 569, parent
// ePhysicsControllerTemplate, flags 2. Record, version 1 (1 only) around the base record.

#include <cstdint>

#include "eengine/ephysics/ephysicscontrollertemplate.h"

class eKeyframedControllerTemplate : public ePhysicsControllerTemplate {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 2;

    static cType* Type();

    explicit eKeyframedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base template's arrays, mask and mesh.
    void CopyFrom(const cBase* source) override;

    // Nothing: keyframed bodies need no mass properties.
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override;
    // eKeyframedController.
    cType* GetControllerType() const override;

private:
    struct Record;
};
