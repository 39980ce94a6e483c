/*
 * Saves and loads a weather effect material with two textures and depth writes turned off, and
 * computes the constants of a linear fade. Platform data is built at construction and again after
 * each successful read.
 */
#include "eengine/erender/estandardweathereffectmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eStandardWeatherEffectMtl, "Standard Weather Effect Material", 404, eWeatherEffectMtl);

eStandardWeatherEffectMtl::eStandardWeatherEffectMtl(cBase* owner) : eWeatherEffectMtl(owner) {
    m_nFlags |= GMF_NODEPTHWRITE;
    BuildPlatformData();
}

#if !defined(KG_FINAL)
void eStandardWeatherEffectMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eWeatherEffectMtl::Write(file);
    block << m_hTextures[0] << m_hTextures[1];
    WriteEmptyPlatformBlock(file, 1);
    block.End();
}
#endif

bool eStandardWeatherEffectMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eWeatherEffectMtl::Read(file, pool);
    if (ok) {
        // Both textures come in the order Write stored them; swapping them would exchange their
        // roles without any read error.
        block >> m_hTextures[0] >> m_hTextures[1];
        ReadEmptyPlatformBlock(block, 1);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (ok) BuildPlatformData();
    return ok;
}

void eStandardWeatherEffectMtl::CopyFrom(const cBase* source) {
    if (!DynamicCast<eStandardWeatherEffectMtl>(source) || source == this) return;
    eWeatherEffectMtl::CopyFrom(source);
}

// The ramp is out[0] * x + out[1], which is 1 at x = one and 0 at x = zero. With one = 10 and zero
// = 30, k is 0.05 and the constants are -0.05 and 1.5, so x = 20 gives 0.5.
void eStandardWeatherEffectMtl::GetFadeRamp(float one, float zero, float out[4]) {
    const float range = zero - one;
    const float k = range != 0.0f ? 1.0f / range : 0.0f;
    out[0] = -k;
    // With an empty range the slope is zero and the ramp is a constant 1, which avoids the
    // division.
    out[1] = range != 0.0f ? zero * k : 1.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
}
