#pragma once
// The controller of a second model on an entity: the fade of the base, and the model's scale and
// its three high geom flags, which it carries in a replication group of its own.
//
// Type "gcDynamicModelController", "DynamicModel Controller", id 226, parent gcSubGeomController,
// made by id. Its record is a version-1 block (1 only) holding the base block.
//
// Model group (update delay 1): a bit, set when any of the geom flags 0x20, 0x40, 0x80 is; when
// set, those flags (8 bits unsigned, short form) and the scale (11 integer and 10 fraction bits,
// short form), applied on the reader through SetScaleAndFlags.

#include <cstdint>

#include "gcgamecore/gcentity/gcsubgeomcontroller.h"

class gcDynamicModelController : public gcSubGeomController {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t SCALE_FLAGS = 0xE0;

    static cType* Type();

    explicit gcDynamicModelController(cBase* owner = nullptr) : gcSubGeomController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The model's scale (at least 0.00001) and its three high geom flags; nothing without a geom.
    void SetScaleAndFlags(float scale, uint8_t flags);
    // The fade group, then the model group.
    bool Replicate(gcReplication& replication) override;

private:
    struct Record;
    gcReplicationGroup m_ModelGroup;
};
