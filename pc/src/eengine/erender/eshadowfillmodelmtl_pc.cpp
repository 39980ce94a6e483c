// The shadow fill's PC part: flat colour on both paths.
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadowfillmodelmtl.h"
#include "eengine/erender/evideo_pc.h"

// The vertex program is taken twice, once for each vertex format, while both share one pixel
// program.
void eShadowFillModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    m_pVertexShader = eModelShaders::ShadowFillVertex(eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::ShadowFillVertex(eModelShaders::FORMAT_PLAIN);
    m_pPixelShader = eModelShaders::DiffusePixel();
}

void eShadowFillModelMtl::Begin(eCamera*, eWorld*) {
    ApplyStateBlock();
    SetSidedCullMode();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
    } else {
        // Colour and alpha are both diffuse times the texture factor, so 0.5 and 0.5 give 0.25; no
        // texture takes part.
        SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
                 D3DTA_TFACTOR);
        DisableStage(1);
    }
    // Neither path reads a texture, so stage 0 is emptied of what the last material left.
    eVideoPlatform::SetTexture(nullptr, 0);
}

void eShadowFillModelMtl::End() { RestoreStateBlock(); }

void eShadowFillModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                   uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
    // Comes after SetMeshConstants, so that nothing loaded there replaces the cleared constant.
    ClearAmbientConstant();
}
