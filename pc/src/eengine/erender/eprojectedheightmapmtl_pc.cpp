// The projected heightmap material's PC part: the projector's texture on terrain, fading out
// towards the end of the projection.
#include "d3d9/d3d9.h"
#include "eengine/erender/eheightmapshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eprojectedheightmapmtl.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"

void eProjectedHeightmapMtl::PrepareForPlatform() {
    PreparePlatform();
    m_pVertexShader = eHeightmapShaders::ProjectedVertex();
    m_pPixelShader = eHeightmapShaders::ProjectedPixel();
}

void eProjectedHeightmapMtl::Begin(eCamera* camera, eWorld* world) {
    BeginPatches();
    if (eVideoPlatform::HasPixelShaders()) {
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
        eVideoPlatform::SetTexture(m_hTextures[1].Get(), 1, camera, world);
        ePixelShader::Set(m_pPixelShader);
        return;
    }
    // Stage 0 passes on the texture factor for both colour and alpha, ignoring the vertex colour.
    // Stage 1 then multiplies it by the projected texture.
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
             D3DTA_TFACTOR);
    SetStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
    DisableStage(2);
    // Stage 0 samples nothing on this path, so the projector's texture goes to stage 1 instead of
    // stage 0.
    eVideoPlatform::SetTexture(nullptr, 0);
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 1, camera, world);
}

void eProjectedHeightmapMtl::End() { RestoreStateBlock(); }

void eProjectedHeightmapMtl::DrawPatch(eCamera* camera, eWorld*, const mMatrix4& localToWorld, float scale,
                                       float fade, const mVector2& origin, float size, int level, eTexture*,
                                       bool newGeom) {
    SetPatchConstants(camera, localToWorld, scale, fade, origin, size, level, newGeom);
    // Without vertex shaders the fade can travel only in the unlit colour. The registers below
    // serve the vertex program alone, hence the early return.
    if (!eVideoPlatform::HasVertexShaders()) {
        eVideoPlatform::SetUnlit(FadedColor(fade), mColor(0u));
        return;
    }
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Shader constants persist between draws, so c58 is zeroed to remove whatever an earlier draw
    // left there.
    device->SetVertexShaderConstantF(58, none, 1);
    // The program's positions are the heightmap's local ones times its uniform scale.
    float projectionFade[8];
    // Passes the inverse scale to undo the one in the positions: scale 4 gives 0.25. A zero scale
    // uses 1 to avoid dividing by zero.
    ComputeProjectionFade(localToWorld, scale != 0.0f ? 1.0f / scale : 1.0f, projectionFade,
                          projectionFade + 4);
    // The eight floats fill two registers: the first four go to c60, the last four to c61.
    device->SetVertexShaderConstantF(60, projectionFade, 2);
}
