// The standard trail material's PC part: its state block, programs and stages on both paths.
#include "d3d9/d3d9.h"
#include "eengine/erender/ematerialshaders_pc.h"
#include "eengine/erender/estandardgeomtrailmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evideo_pc.h"

void eStandardGeomTrailMtl::BuildPlatformData() {
    // Has to come first: the choice of vertex shader below depends on whether a generator exists
    // after this call.
    SyncTexCoordGen(m_nTexCoordMode == TEXCOORD_GENERATED, m_pTexCoordGen);
    // The material's colour is stored in the state block, so without a block there is nothing to
    // hold it.
    if (eStateBlock* block = BuildBlendedStateBlock(m_nFlags, D3DCMP_LESSEQUAL))
        SetColorConstant(*block, m_color);
    m_pVertexShader = m_pTexCoordGen ? eMaterialShaders::GetGeneratedVertexShader()
                                     : eMaterialShaders::GetTintedVertexShader();
    m_pPixelShader = eMaterialShaders::GetTexturedPixelShader();
}

void eStandardGeomTrailMtl::Begin(eCamera* camera, eWorld* world) {
    // Only the value 1 counts as double-sided and gives cull mode 0; other values give mode 1.
    BeginBlended(camera, world, m_nDoubleSided == 1 ? 0 : 1);
    // In the other modes null is passed, so a generator still held is not used.
    LoadTexCoords(m_nTexCoordMode == TEXCOORD_GENERATED ? m_pTexCoordGen : nullptr);
}

void eStandardGeomTrailMtl::End() { RestoreStateBlock(); }

void eStandardGeomTrailMtl::SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale,
                                      float alpha) {
    SetupBlendedDraw(camera, localToWorld, scale, alpha);
}
