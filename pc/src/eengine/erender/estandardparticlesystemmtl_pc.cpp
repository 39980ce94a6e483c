// The standard particle material's PC part: its state block, programs and stages on both paths.
#include "d3d9/d3d9.h"
#include "eengine/erender/ematerialshaders_pc.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evideo_pc.h"

void eStandardParticleSystemMtl::BuildPlatformData() {
    // The colour goes into the state block and so reaches the device whenever the block is
    // applied; a null block is passed over.
    if (eStateBlock* block = BuildBlendedStateBlock(m_nFlags, D3DCMP_LESSEQUAL))
        SetColorConstant(*block, m_color);
    m_pVertexShader = eMaterialShaders::GetTintedVertexShader();
    m_pPixelShader = eMaterialShaders::GetTexturedPixelShader();
}

void eStandardParticleSystemMtl::Begin(eCamera* camera, eWorld* world) {
    // A double-sided value of exactly 1 selects cull mode 0, anything else mode 1.
    BeginBlended(camera, world, m_nDoubleSided == 1 ? 0 : 1);
    // On the fixed-function path a texture matrix left on stage 1 by another material would still
    // act, so it is switched off and the stage reads coordinate set 0.
    if (!eVideoPlatform::HasPixelShaders()) SetTextureTransform(1, nullptr, D3DTTFF_DISABLE, 0);
}

void eStandardParticleSystemMtl::End() { RestoreStateBlock(); }

void eStandardParticleSystemMtl::SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale,
                                           float alpha) {
    SetupBlendedDraw(camera, localToWorld, scale, alpha);
}
