// The standard heightmap material's PC part: textured terrain on both paths.
#include "d3d9/d3d9.h"
#include "eengine/erender/eheightmapshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/estandardheightmapmtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "mmath/mmatrix44.h"

// The shared heightmap setup runs first, then this material picks its own pair of programs.
void eStandardHeightmapMtl::PrepareForPlatform() {
    PreparePlatform();
    m_pVertexShader = eHeightmapShaders::StandardVertex();
    m_pPixelShader = eHeightmapShaders::StandardPixel();
}

void eStandardHeightmapMtl::Begin(eCamera* camera, eWorld* world) {
    BeginPatches();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
    } else {
        // Stage 0 multiplies its texture by the diffuse colour, in alpha as well.
        SetStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                 D3DTA_DIFFUSE);
        // Stage 1 multiplies by its texture and doubles, so a texel of 0.5 leaves the colour
        // unchanged, 0.25 halves it and 1.0 doubles it. Alpha passes through from stage 0.
        SetStage(1, D3DTOP_MODULATE2X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT,
                 D3DTA_CURRENT);
        DisableStage(2);
    }
    // On the fixed-function path the heightmap's texture (stage 1) reads the patch coordinates four
    // times over, as the shader path's g.xy x 4 does.
    if (!eVideoPlatform::HasVertexShaders()) SetRepeat(1, 4.0f, 0);
    // This texture stays on stage 0 for all patches, while DrawPatch changes stage 1 for each one.
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
}

// Texture transforms are device state that the next material would inherit. Both stages go back to
// a repeat of 1 and to the coordinate set of their own number, undoing Begin's use of set 0 on
// stage 1.
void eStandardHeightmapMtl::End() {
    RestoreStateBlock();
    if (eVideoPlatform::HasVertexShaders()) return;
    SetRepeat(0, 1.0f, 0);
    SetRepeat(1, 1.0f, 1);
}

void eStandardHeightmapMtl::DrawPatch(eCamera* camera, eWorld*, const mMatrix4& localToWorld, float scale,
                                      float fade, const mVector2& origin, float size, int level,
                                      eTexture* texture, bool newGeom) {
    SetPatchConstants(camera, localToWorld, scale, fade, origin, size, level, newGeom);
    // Without vertex shaders the level's repeat has to go into stage 0's texture matrix, so it is
    // set again for each patch. Of the eight values only the first is needed, as SetRepeat uses it
    // for both axes.
    if (!eVideoPlatform::HasVertexShaders()) {
        float rows[8];
        GetLevelRows(level, rows);
        SetRepeat(0, rows[0], 0);
    }
    eVideoPlatform::SetUnlit(FadedColor(fade), mColor(0u));
    eVideoPlatform::SetTexture(texture, 1);
}

// Scales both texture coordinates of a stage: with a repeat of 4, (0.25, 0.5) becomes (1, 2). A
// repeat of 1 would change nothing, so the transform is switched off instead.
void eStandardHeightmapMtl::SetRepeat(int stage, float repeat, uint32_t coordIndex) {
    mMatrix44 m(mMatrix4::Identity());
    m[0].x = repeat;
    m[1].y = repeat;
    SetTextureTransform(stage, &m, repeat == 1.0f ? D3DTTFF_DISABLE : D3DTTFF_COUNT2, coordIndex);
}
