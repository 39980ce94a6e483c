#pragma once
// A one-pass model material that also names the light it emits (a scale and a colour); it draws
// exactly as the one-pass material. Type "eLightEmitModelMtl", "Light Emit Model Material", id 83.
// Its record is a version-3 block (only 3 read): the whole eOnePassModelMtl block, f32 emit scale,
// the emit colour (32-bit).

#include <cstdint>

#include "eengine/erender/eonepassmodelmtl.h"

class eLightEmitModelMtl : public eOnePassModelMtl {
public:
    static constexpr uint32_t VERSION = 3;

    static cType* Type();

    explicit eLightEmitModelMtl(cBase* owner = nullptr) : eOnePassModelMtl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The one-pass preparation runs again after a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    float m_fEmitScale = 1.0f;
    mColor m_emitColor{0xFFFFFFFFu};

private:
    struct Record;
};
