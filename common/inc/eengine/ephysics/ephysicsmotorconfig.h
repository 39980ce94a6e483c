#pragma once
// The settings of one motor of a controller template, named after the motor it makes. Type
// "ePhysicsMotorConfig", id 608, parent cBase, never made by id. Its record is a version-1 block
// (1 only): the cBase part, then m_name. Concrete configs give the copy (calling this class's for
// the name) and the class of the motor they make.

#include <cstdint>

#include "eengine/ephysics/ephysicsnamedconfig.h"

class ePhysicsMotorConfig : public ePhysicsNamedConfig {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit ePhysicsMotorConfig(cBase* owner = nullptr) : ePhysicsNamedConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Pure; the body copies m_name from a config of this class.
    void CopyFrom(const cBase* source) override = 0;
    // The type record of the motor class that a controller makes from this config.
    virtual cType* GetInstanceType() const = 0;

private:
    struct Record;
};
