#pragma once
// Textured terrain: texture 0 (the material's, repeated by the patch's level) times the heightmap's
// own texture and the vertex colour with the camera's ambient, doubled.
// Type "eStandardHeightmapMtl", "Standard Heightmap Material", id 82. Its record is a
// version-2 block (only 2 read): the eHeightmapMtl part, texture 0 (a handle), then an empty
// platform block of version 1.

#include <cstdint>

#include "eengine/erender/eheightmapmtl.h"

class eStandardHeightmapMtl : public eHeightmapMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr int NUM_RECORD_TEXTURES = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eStandardHeightmapMtl(cBase* owner = nullptr);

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

private:
    // Fixed-function path: the stage's coordinates (set coordIndex) repeated; 1 turns it off.
    static void SetRepeat(int stage, float repeat, uint32_t coordIndex);
};
