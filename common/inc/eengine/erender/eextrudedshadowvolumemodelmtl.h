#pragma once
// A shadow volume that the model extruded on the CPU: float vertices of format 0 for both of the
// material's vertex shaders. Type "eExtrudedShadowVolumeModelMtl", "Extruded ShadowVolume Model
// Material", id 92. Its record is a version-1 block (only 1 read) holding the whole
// eShadowVolumeModelMtl block.

#include <cstdint>

#include "eengine/erender/eshadowvolumemodelmtl.h"

class eExtrudedShadowVolumeModelMtl : public eShadowVolumeModelMtl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eExtrudedShadowVolumeModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The shadow volume's, then the format-0 program for both vertex shaders.
    void PrepareForPlatform();

private:
    struct Record;
};
