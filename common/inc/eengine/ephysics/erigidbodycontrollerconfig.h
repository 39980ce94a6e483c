#pragma once
// The config of a rigid-body controller's one body: the simulated config as it is.
//
// Type "eRigidBodyControllerConfig", "RigidBodyControllerConfig", id 575, parent
// eSimulatedControllerConfig, made by id. Record, version 1 (1 only) around the simulated config's.

#include <cstdint>

#include "eengine/ephysics/esimulatedcontrollerconfig.h"

class eRigidBodyControllerConfig : public eSimulatedControllerConfig {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eRigidBodyControllerConfig(cBase* owner = nullptr) : eSimulatedControllerConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The simulated config's copy.
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
