/*
 * Saves and loads a particle system material that stores one texture after the base data and
 * starts with depth writes turned off. Platform data is built at construction and again after each
 * successful read.
 */
#include "eengine/erender/estandardparticlesystemmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eStandardParticleSystemMtl, "Standard Particle System Material", 51, eParticleSystemMtl);

eStandardParticleSystemMtl::eStandardParticleSystemMtl(cBase* owner) : eParticleSystemMtl(owner) {
    // Set before BuildPlatformData, so the flag is already in place when the platform data is
    // built.
    m_nFlags |= GMF_NODEPTHWRITE;
    BuildPlatformData();
}

#if !defined(KG_FINAL)
void eStandardParticleSystemMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eParticleSystemMtl::Write(file);
    block << m_hTextures[0];
    WriteEmptyPlatformBlock(file, 1);
    block.End();
}
#endif

bool eStandardParticleSystemMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eParticleSystemMtl::Read(file, pool);
    if (ok) {
        block >> m_hTextures[0];
        ReadEmptyPlatformBlock(block, 1);
        // One test covers both the texture and the platform block, since the block remembers a
        // failure.
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (ok) BuildPlatformData();
    return ok;
}

void eStandardParticleSystemMtl::CopyFrom(const cBase* source) {
    // A source of another type, or the material itself, leaves the target unchanged.
    if (!DynamicCast<eStandardParticleSystemMtl>(source) || source == this) return;
    eParticleSystemMtl::CopyFrom(source);
}
