#pragma once
// An additive pass that adds one point light (c13, loaded by the light's redraw) to terrain.
// Type "eDynamicLightHeightmapMtl", "DynamicLight Heightmap Material", id 9. Its record is a
// version-1 block (only 1 read): the eHeightmapMtl part, then an empty platform block of
// version 1.

#include <cstdint>

#include "eengine/erender/eheightmapmtl.h"

class eDynamicLightHeightmapMtl : public eHeightmapMtl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int NUM_RECORD_TEXTURES = 0;

    static cType* Type();

    // Additive with depth writes off, prepared.
    explicit eDynamicLightHeightmapMtl(cBase* owner = nullptr);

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
