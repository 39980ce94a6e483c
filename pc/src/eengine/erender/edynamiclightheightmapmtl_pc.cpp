// The dynamic-light heightmap material's PC part: one point light added to terrain.
#include <algorithm>

#include "d3d9/d3d9.h"
#include "eengine/erender/edynamiclightheightmapmtl.h"
#include "eengine/erender/eheightmapshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/evideo_pc.h"

void eDynamicLightHeightmapMtl::PrepareForPlatform() {
    PreparePlatform();
    m_pVertexShader = eHeightmapShaders::DynamicLightVertex();
    m_pPixelShader = eHeightmapShaders::DynamicLightPixel();
}

void eDynamicLightHeightmapMtl::Begin(eCamera*, eWorld*) {
    BeginPatches();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
    } else {
        SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
                 D3DTA_TFACTOR);
        DisableStage(1);
    }
    eVideoPlatform::SetTexture(nullptr, 0);
}

void eDynamicLightHeightmapMtl::End() { RestoreStateBlock(); }

void eDynamicLightHeightmapMtl::DrawPatch(eCamera* camera, eWorld*, const mMatrix4& localToWorld, float scale,
                                          float fade, const mVector2& origin, float size, int level,
                                          eTexture*, bool) {
    // Every patch of the light pass loads its transforms.
    SetPatchConstants(camera, localToWorld, scale, fade, origin, size, level, true);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (!eVideoPlatform::HasVertexShaders()) {
        device->SetRenderState(D3DRS_TEXTUREFACTOR, FadedColor(fade).GetPacked());
        return;
    }
    // The shader takes the faded alpha as a float: a byte would round 0.5 to 127/255.
    float c25[4];
    m_color.GetARGB(c25[3], c25[0], c25[1], c25[2]);
    c25[3] = std::clamp(c25[3] * fade, 0.0f, 1.0f);
    device->SetVertexShaderConstantF(25, c25, 1);
}
