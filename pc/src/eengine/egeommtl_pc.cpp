// The PC part shared by geom materials: their state block, cull mode and fixed-function stages.
#include <algorithm>

#include "d3d9/d3d9.h"
#include "eengine/egeommtl.h"
#include "eengine/estateblock_pc.h"
#include "eengine/evideo_pc.h"
#include "mmath/mmatrix44.h"

// The depth flags are negative: with neither set, both the depth test and depth writes are on.
// D3DCMP_LESSEQUAL lets a surface drawn again at the same depth pass.
void eGeomMtl::FillStateBlock(eStateBlock& block) const {
    block.SetBlendMode(m_nBlendMode);
    block.SetAlphaTest((m_nFlags & GMF_ALPHATEST) != 0);
    block.SetDepth((m_nFlags & GMF_NODEPTHTEST) ? D3DZB_FALSE : D3DZB_TRUE,
                   (m_nFlags & GMF_NODEPTHWRITE) ? FALSE : TRUE, D3DCMP_LESSEQUAL);
}

// A material without a state block changes nothing here, nor in RestoreStateBlock, its counterpart
// after drawing.
void eGeomMtl::ApplyStateBlock() const {
    if (const eStateBlock* block = GetStateBlock()) block->Apply();
}

void eGeomMtl::RestoreStateBlock() const {
    if (const eStateBlock* block = GetStateBlock()) block->Restore();
}

// Only the exact value 1 gives mode 0; every other value, nonzero ones included, gives mode 1.
void eGeomMtl::SetSidedCullMode() const { eVideoPlatform::SetCullMode(m_nDoubleSided == 1 ? 0 : 1); }

// The device must exist, as the pointer is not tested. The states stay set until something sets
// them again.
void eGeomMtl::SetStage(int stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2, uint32_t alphaOp,
                        uint32_t alphaArg1, uint32_t alphaArg2) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const DWORD s = static_cast<DWORD>(stage);
    device->SetTextureStageState(s, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(s, D3DTSS_COLORARG1, colorArg1);
    device->SetTextureStageState(s, D3DTSS_COLORARG2, colorArg2);
    device->SetTextureStageState(s, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(s, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(s, D3DTSS_ALPHAARG2, alphaArg2);
}

// In Direct3D 9 a disabled colour operation ends the cascade, so the stages above this one are off
// too.
void eGeomMtl::DisableStage(int stage) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// A null matrix leaves the stage's present transform alone; the flags and the coordinate index are
// set either way.
void eGeomMtl::SetTextureTransform(int stage, const mMatrix44* matrix, uint32_t transformFlags,
                                   uint32_t coordIndex) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (matrix) {
        D3DMATRIX m;
        // The 16 floats are copied in memory order, without a transpose.
        std::copy(matrix->Floats(), matrix->Floats() + 16, &m.m[0][0]);
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
    }
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXTURETRANSFORMFLAGS, transformFlags);
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXCOORDINDEX, coordIndex);
}
