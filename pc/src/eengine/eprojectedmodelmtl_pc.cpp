// The projected model material's PC part: its programs, stages and the projection's fade.
#include "d3d9/d3d9.h"
#include "eengine/ecamerabins.h"
#include "eengine/emodelshaders_pc.h"
#include "eengine/epixelshader_pc.h"
#include "eengine/eprojectedmodelmtl.h"
#include "eengine/eprojectionstate.h"
#include "eengine/etexture.h"
#include "eengine/evideo_pc.h"
#include "mmath/mmatrix4.h"

namespace {

// c60: the projection's near plane in the mesh's dequantised units (positions before the scale k
// undoes), so that the program's n . p - d is a distance in those units; c61: the fade over it.
void LoadFade(const mMatrix4& localToWorld, float positionScale) {
    const eProjectionState& state = GetProjectionState();
    const float k = positionScale != 0.0f ? 1.0f / positionScale : 1.0f;
    mPlane local;
    local.InverseTransform(state.m_plane, localToWorld);
    mVector3 normal = local.GetNormal();
    normal.w = 0.0f;
    normal.Normalize();
    const float c60[4] = {normal.x, normal.y, normal.z, local.GetD() * k};
    const float s = state.m_fFadeStart * k, e = state.m_fFadeEnd * k;
    const float range = e - s;
    const float c61[4] = {range != 0.0f ? -1.0f / range : 0.0f, range != 0.0f ? e / range : 1.0f, 0.0f, 0.0f};
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetVertexShaderConstantF(60, c60, 1);
    device->SetVertexShaderConstantF(61, c61, 1);
}

}  // namespace

void eProjectedModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    m_pVertexShader = eModelShaders::ProjectedVertex(eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::ProjectedVertex(eModelShaders::FORMAT_PLAIN);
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
    SetStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
    DisableStage(2);
    eVideoPlatform::SetTexture(nullptr, 0);
    eVideoPlatform::SetTexture(m_hTextures[0].Get(), 1, camera, world);
    eVideoPlatform::SetTexture(m_hTextures[1].Get(), 2, camera, world);
}

void eProjectedModelMtl::End() { RestoreStateBlock(); }

void eProjectedModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                  uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
    if (!eVideoPlatform::HasVertexShaders()) return;
    ClearAmbientConstant();
    LoadFade(localToWorld, positionScale);
}
