#pragma once
// The material projectors and shadows redraw models with: the first texture mapped through the
// projection the redraw left (c14-c17, or the TEXTURE1 transform), faded out towards the far end
// of the projection; the second is bound but not sampled. Type "eProjectedModelMtl", "Projected
// Model Material", id 94. Its record is a version-1 block (only 1 read): the eModelMtl part, both
// texture handles, then an empty platform block of version 1.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"

class eProjectedModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eProjectedModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // The shared constants; on the shader path no ambient, the projection's near plane in the
    // mesh's units (c60) and its fade (c61).
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // The state block and the projected programs.
    void PrepareForPlatform();
};
