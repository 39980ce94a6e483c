// The dynamic-light material's PC part: the point-light programs, or the lit fixed stages.
#include "d3d9/d3d9.h"
#include "eengine/erender/edynamiclightmodelmtl.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"

void eDynamicLightModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    m_pVertexShader = eModelShaders::DynamicLightVertex(eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::DynamicLightVertex(eModelShaders::FORMAT_PLAIN);
    m_pPixelShader = eModelShaders::DiffusePixel();
}

void eDynamicLightModelMtl::Begin(eCamera*, eWorld*) {
    ApplyStateBlock();
    SetSidedCullMode();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
        return;
    }
    // The texture factor is the second operand because DrawMesh stores the faded material colour
    // there for each mesh.
    SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR);
    DisableStage(1);
}

void eDynamicLightModelMtl::End() { RestoreStateBlock(); }

void eDynamicLightModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                     uint32_t flags, mColor light) {
    const bool shaders = eVideoPlatform::HasVertexShaders();
    // The transforms are requested for each mesh whatever flags the caller passes. Without vertex
    // shaders MESH_UNLIT is added as well.
    SetMeshConstants(info, localToWorld, positionScale,
                     flags | MESH_LOAD_TRANSFORMS | (shaders ? 0 : MESH_UNLIT), light);
    mColor color = m_color;
    // The fade goes into a copy, so m_color is not faded again by the next mesh. An alpha of 0.5
    // with an m_fAlpha of 0.5 gives about 0.25.
    color.ScaleAlpha(info.m_fAlpha);
    if (shaders) {
        // GetARGB returns alpha first, so the arguments are ordered to leave the register as red,
        // green, blue, alpha.
        float c24[4];
        color.GetARGB(c24[3], c24[0], c24[1], c24[2]);
        eVideoPlatform::GetDevice()->SetVertexShaderConstantF(24, c24, 1);
        return;
    }
    eVideoPlatform::GetDevice()->SetRenderState(D3DRS_TEXTUREFACTOR, color.GetPacked());
}
