#pragma once
// A pass that projects texture 0 from the current projector (c14-c17, loaded by the projector's
// redraw) onto terrain. On the shader path the projection fades out with the distance past the
// projection's near plane (c60 and c61, from the projection state), as on models.
// Type "eProjectedHeightmapMtl", "Projected Heightmap Material", id 95. Its record is a
// version-1 block (only 1 read): the eHeightmapMtl part, textures 0 and 1 (handles), then an
// empty platform block of version 1; a record with the block clears GMF_NEVERDRAWN.

#include <cstdint>

#include "eengine/erender/eheightmapmtl.h"

class eProjectedHeightmapMtl : public eHeightmapMtl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int NUM_RECORD_TEXTURES = 2;

    static cType* Type();

    // The defaults, prepared.
    explicit eProjectedHeightmapMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The preparation follows a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    void DrawPatch(eCamera* camera, eWorld* world, const mMatrix4& localToWorld, float scale, float fade,
                   const mVector2& origin, float size, int level, eTexture* texture, bool newGeom) override;

    // The state block and the member's programs.
    void PrepareForPlatform();
};
