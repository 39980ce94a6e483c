// The standard weather material's PC part: its state block, programs and stages on both paths.
#include "d3d9/d3d9.h"
#include "eengine/erender/ematerialshaders_pc.h"
#include "eengine/erender/estandardweathereffectmtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/evideo_pc.h"

void eStandardWeatherEffectMtl::BuildPlatformData() {
    // The material's colour is kept in the block, if one could be built.
    if (eStateBlock* block = BuildBlendedStateBlock(m_nFlags, D3DCMP_LESSEQUAL))
        SetColorConstant(*block, m_color);
    // Weather has a vertex program of its own, which takes the ramps that BeginWeather loads; the
    // pixel program is the one the other blended materials use.
    m_pVertexShader = eMaterialShaders::GetWeatherVertexShader();
    m_pPixelShader = eMaterialShaders::GetTexturedPixelShader();
}

void eStandardWeatherEffectMtl::Begin(eCamera* camera, eWorld* world) {
    BeginBlended(camera, world, m_nDoubleSided == 1 ? 0 : 1);
}

void eStandardWeatherEffectMtl::End() { RestoreStateBlock(); }

// The blended setup is shared with SetupDraw at a fixed scale of 1. The ramps are extra and exist
// for the vertex program alone.
void eStandardWeatherEffectMtl::BeginWeather(eCamera* camera, const mMatrix4& world, float a, float b,
                                             float c, float d, float e) {
    SetupBlendedDraw(camera, world, 1.0f, a);
    if (!eVideoPlatform::HasVertexShaders()) return;
    // Two ramps of four floats fill registers 25 and 26 in one call. The second takes its
    // arguments as c, b, so the order matters when either is changed.
    float ramps[8];
    GetFadeRamp(d, e, ramps);
    GetFadeRamp(c, b, ramps + 4);
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(25, ramps, 2);
}
