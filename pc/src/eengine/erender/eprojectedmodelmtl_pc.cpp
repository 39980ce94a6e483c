// The projected model material's PC part: its programs, stages and the projection's fade.
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eprojectedmodelmtl.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mmatrix4.h"

namespace {

// c60 and c61: the projection's near plane and fade in the mesh's dequantised units (positions
// before the scale k undoes).
void LoadFade(const mMatrix4& localToWorld, float positionScale) {
    // Holds two registers: the first four floats become c60, the last four c61.
    float constants[8];
    // A position scale of 0.5 passes 2 as its inverse. Zero passes 1, which avoids a division by
    // zero.
    ComputeProjectionFade(localToWorld, positionScale != 0.0f ? 1.0f / positionScale : 1.0f, constants,
                          constants + 4);
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(60, constants, 2);
}

}  // namespace

void eProjectedModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    m_pVertexShader = eModelShaders::ProjectedVertex(eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::ProjectedVertex(eModelShaders::FORMAT_PLAIN);
    // The projection is handled in the vertex program, so the pixel program is the same one the
    // one-pass material uses.
    m_pPixelShader = eModelShaders::OnePassPixel();
}

void eProjectedModelMtl::Begin(eCamera* camera, eWorld* world) {
    ApplyStateBlock();
    SetSidedCullMode();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
        eVideoPlatform::SetTexture(m_hTextures[1].Get(), 1, camera, world);
        return;
    }
    // The projected coordinates arrive at stage 1 (the redraw's TEXTURE1 transform).
    SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR);
    // Multiplies the tinted vertex colour from stage 0 by the projected texture, for colour and
    // alpha alike.
    SetStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
    DisableStage(2);
    // Stage 0 combines only the vertex colour and the texture factor, so it gets no texture. Both
    // textures therefore sit one stage higher than on the pixel shader path.
    eVideoPlatform::SetTexture(nullptr, 0);
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 1, camera, world);
    eVideoPlatform::SetTexture(m_hTextures[1].Get(), 2, camera, world);
}

void eProjectedModelMtl::End() { RestoreStateBlock(); }

void eProjectedModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                  uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
    // The constants below are read by the vertex program only, so the fixed path is finished once
    // the mesh constants are set.
    if (!eVideoPlatform::HasVertexShaders()) return;
    // Comes after SetMeshConstants so that the cleared value is the one in force for the draw.
    ClearAmbientConstant();
    // Must be loaded for each mesh, since the fade is expressed in that mesh's own space and
    // changes with its matrix and position scale.
    LoadFade(localToWorld, positionScale);
}
