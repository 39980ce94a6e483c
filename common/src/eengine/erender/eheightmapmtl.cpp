/*
 * Holds the colour shared by heightmap materials and the reading and writing that their subclasses
 * build on. A subclass passes its own version and texture count to WriteMember and ReadMember,
 * which must agree on both, since the count is not stored.
 */
#include "eengine/erender/eheightmapmtl.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexture.h"

cCLASS_NOCOPY(eHeightmapMtl, "Heightmap Material", 81,
              cRecord<eHeightmapMtl, eGeomMtl, eHeightmapMtl::VERSION, eHeightmapMtl::VERSION,
                      cField<&eHeightmapMtl::m_color>>);

eHeightmapMtl::eHeightmapMtl(cBase* owner) : eGeomMtl(owner) {}

void eHeightmapMtl::CopyFrom(const cBase* source) {
    const eHeightmapMtl* from = DynamicCast<eHeightmapMtl>(source);
    if (!from || from == this) return;
    eGeomMtl::CopyFrom(source);
    m_color = from->m_color;
}

// Works on a copy, so the material's own colour keeps its alpha from one fade to the next.
mColor eHeightmapMtl::FadedColor(float fade) const {
    mColor color = m_color;
    color.ScaleAlpha(fade);
    return color;
}

#if !defined(KG_FINAL)
void eHeightmapMtl::WriteMember(cFile& file, uint32_t version, int textures) const {
    cWriteBlock block(file, version);
    // The qualified call bypasses virtual dispatch: a subclass's Write calls WriteMember, so a
    // virtual call here would recurse without end.
    eHeightmapMtl::Write(file);
    for (int i = 0; i < textures; ++i) block << m_hTextures[i];
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eHeightmapMtl::ReadMember(cFile& file, cMemPool* pool, uint32_t version, int textures,
                               bool* platformRead) {
    cReadBlock block(file, version, true);
    bool ok = block.IsVersion(version) && eHeightmapMtl::Read(file, pool);
    if (ok) {
        for (int i = 0; i < textures; ++i) block >> m_hTextures[i];
        const bool platform = ReadEmptyPlatformBlock(block, PLATFORM_VERSION);
        // Set only once the version and base record were read, so the caller must initialise its
        // flag. A false value alone does not fail the read.
        if (platformRead) *platformRead = platform;
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(GetType());
    block.End();
    return ok;
}
