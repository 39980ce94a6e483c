// The shadow volumes' PC part: flat colour into the stenciling target with the depth test reversed.
#include "d3d9/d3d9.h"
#include "eengine/erender/emodelshaders_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadowvolumemodelmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evideo_pc.h"

void eShadowVolumeModelMtl::PrepareForPlatform() {
    BuildStateBlock();
    // Depth is tested but not written, so the volumes leave the scene's depth as it is. The
    // comparison stored here is the usual one; Begin overrides it on the device.
    if (eStateBlock* block = GetStateBlock()) block->SetDepth(D3DZB_TRUE, FALSE, D3DCMP_LESSEQUAL);
    m_pVertexShader = eModelShaders::ShadowFillVertex(eModelShaders::FORMAT_COLORED);
    m_pPlainVertexShader = eModelShaders::ShadowFillVertex(eModelShaders::FORMAT_PLAIN);
    m_pPixelShader = eModelShaders::DiffusePixel();
    // Lacking either kind of shader is enough to set the flag.
    if (!eVideoPlatform::HasVertexShaders() || !eVideoPlatform::HasPixelShaders()) m_nFlags |= GMF_NEVERDRAWN;
}

void eShadowVolumeModelMtl::Begin(eCamera*, eWorld*) {
    ApplyStateBlock();
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
    } else {
        // SELECTARG2 takes the texture factor alone and ignores the diffuse colour.
        SetStage(0, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG2, D3DTA_DIFFUSE,
                 D3DTA_TFACTOR);
        DisableStage(1);
    }
    eVideoPlatform::SetTexture(nullptr, 0);
    eVideoPlatform::SetTexture(nullptr, 1);
    // Must follow ApplyStateBlock, which writes the block's LESSEQUAL. With GREATER only what lies
    // behind the stored depth passes: against 0.5, a depth of 0.7 is drawn and 0.5 or 0.3 is not.
    eVideoPlatform::GetDevice()->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    eVideoPlatform::SetCullMode(m_bCullBackFaces ? 1 : 2);
    eVideoPlatform::SetStencilTarget(true, false);
}

void eShadowVolumeModelMtl::End() {
    // Undoes Begin's switch to the stenciling target before the states are put back.
    eVideoPlatform::SetStencilTarget(false, false);
    RestoreStateBlock();
    // Set by hand because a state block's Restore writes back its extra states only, and the depth
    // comparison is not one of those; GREATER would otherwise stay for later draws.
    eVideoPlatform::GetDevice()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

void eShadowVolumeModelMtl::DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                                     uint32_t flags, mColor light) {
    SetMeshConstants(info, localToWorld, positionScale, flags, light);
    ClearAmbientConstant();
}
