#pragma once
// The base of the materials that draw heightmap patches (5 x 5 vertices each): a material colour,
// the shared state block with the patch grid's vertex constants, and the per-patch entry the
// heightmap drawing calls. Type "eHeightmapMtl", "Heightmap Material", id 81, abstract. Its record
// is a version-1 block (only 1 read): the eGeomMtl part, then the colour (32-bit ARGB).
//
// Vertex constants of the family (all matrices transposed): c0-c3 local-to-clip, c4-c7 and c8-c11
// local-to-view, c12 fog, c13 a point light (light pass), c14-c17 the projector's texture matrix
// (projected pass); the state block's 28 registers from c23: c23 (1/128, 255.5, 1, 1/16384),
// c24 (0, 1, 4, 0), c25 the colour, c26-c50 the grid (row i, column j at c26 + 5i + j:
// (j/4, i/4, u, v), u = j/4 and v = 1 - i/4 clamped to [1/256, 255/256]); per patch c55 (origin x,
// origin y, size, scale), c56-c57 the level's texture rows, c58 ambient, c59 (fade, 1, 1, 0).

#include <cstdint>

#include "eengine/erender/egeommtl.h"
#include "mmath/mcolor.h"

class cReadBlock;
class eCamera;
class eTexture;
class eWorld;
class mMatrix4;
class mVector2;

class eHeightmapMtl : public eGeomMtl {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;
    // The state block's constants.
    static constexpr int FIRST_CONSTANT = 23;
    static constexpr int NUM_CONSTANTS = 28;
    static constexpr int GRID_CONSTANT = 26;
    static constexpr int GRID_SIDE = 5;
    // Patch levels: bits 0-2 of a patch's flags.
    static constexpr int NUM_LEVELS = 8;

    static cType* Type();

    // White; the concrete class prepares itself.
    explicit eHeightmapMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eGeomMtl part and the colour; the concrete classes call it first.
    void CopyFrom(const cBase* source) override = 0;

    // Sets one patch up for the indexed draw the caller issues next: transforms when newGeom, then
    // the patch constants (shader path), then the member's colour and texture step. The fade is the
    // entry's alpha; the texture is the heightmap's own.
    virtual void DrawPatch(eCamera* camera, eWorld* world, const mMatrix4& localToWorld, float scale,
                           float fade, const mVector2& origin, float size, int level, eTexture* texture,
                           bool newGeom) = 0;

    // The state block in the video pool (made when missing) with the constants from c23 and the
    // depth, alpha-test and blend states from the fields.
    void PreparePlatform();
    // The texture rows of a level (c56, c57): level l repeats the material's texture 2^l times a
    // patch.
    static void GetLevelRows(int level, float* rows);

    mColor m_color{0xFFFFFFFFu};

protected:
    // The state block applied and the cull mode set from the sidedness.
    void BeginPatches() const;
    // The shared part of DrawPatch.
    void SetPatchConstants(eCamera* camera, const mMatrix4& localToWorld, float scale, float fade,
                           const mVector2& origin, float size, int level, bool newGeom) const;
    // The colour with its alpha multiplied by the fade.
    mColor FadedColor(float fade) const;
    // A member's block of the version (the only one read): the eHeightmapMtl record, the first
    // textures handles, then the family's empty platform block (a missing one is reported, the read
    // goes on; platformRead tells whether it was there). False, reported, for another version.
    bool ReadMember(cFile& file, cMemPool* pool, uint32_t version, int textures, bool* platformRead);
#if !defined(KG_FINAL)
    void WriteMember(cFile& file, uint32_t version, int textures) const;
#endif

private:
    struct Record;
};
