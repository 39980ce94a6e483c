#pragma once
// The config of one keyframed collider: only its name, which names the collider.
//
// Type "eKeyframedControllerConfig", "KeyframedControllerConfig", id 613, parent
// ePhysicsControllerConfig. Record, version 1 (1 only) around the base record.

#include <cstdint>

#include "eengine/ephysics/ephysicscontrollerconfig.h"

class eKeyframedControllerConfig : public ePhysicsControllerConfig {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eKeyframedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
