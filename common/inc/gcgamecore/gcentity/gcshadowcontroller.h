#pragma once
// The controller of a shadow sub-geometry: the fade of the base and nothing of its own.
//
// Type "gcShadowController", "Shadow Controller", id 491, parent gcSubGeomController, made by id. Its record
// is a version-1 block (1 only) holding the base block.

#include <cstdint>

#include "gcgamecore/gcentity/gcsubgeomcontroller.h"

class gcShadowController : public gcSubGeomController {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcShadowController(cBase* owner = nullptr) : gcSubGeomController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
