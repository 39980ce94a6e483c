#pragma once
// The settings of one physical sub-object of a controller template, named after its collider.
// Type "ePhysicsControllerConfig", id 573, parent cBase, never made by id. Its record is a
// version-1 block (1 only): the cBase part, then m_name. Copying is left to each concrete config,
// which calls this class's copy for the name.

#include <cstdint>

#include "eengine/ephysics/ephysicsnamedconfig.h"

class cReadBlock;

class ePhysicsControllerConfig : public ePhysicsNamedConfig {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit ePhysicsControllerConfig(cBase* owner = nullptr) : ePhysicsNamedConfig(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Pure; the body copies m_name from a config of this class.
    void CopyFrom(const cBase* source) override = 0;

protected:
    // A mask that older config records held for their whole template: it moves into the owning
    // template (asserting that the owner is one) while that template's mask is still 1.
    void ReadOldMask(cReadBlock& block);

private:
    struct Record;
};
