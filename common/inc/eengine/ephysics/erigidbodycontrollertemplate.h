#pragma once
// The template of rigid-body controllers: a simulated template with one config.
//
// Type "eRigidBodyControllerTemplate", "RigidBodyControllerTemplate", id 561, parent
// eSimulatedControllerTemplate, made by id. Record, version 2 (1 and 2 read) around the simulated
// template's record. Before a version-1 block is read the template gets one new
// eRigidBodyControllerConfig, which the old record's name goes to.

#include <cstdint>

#include "eengine/ephysics/esimulatedcontrollertemplate.h"

class eRigidBodyControllerTemplate : public eSimulatedControllerTemplate {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST_VERSION = 1;

    static cType* Type();

    explicit eRigidBodyControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The simulated template's copy.
    void CopyFrom(const cBase* source) override;
    // eRigidBodyController.
    cType* GetControllerType() const override;
};
