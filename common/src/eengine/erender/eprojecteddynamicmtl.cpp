/*
 * Implements a geometry material with one texture and a colour, written at the current version and
 * read from older ones too. The constructor and a successful Read both end by preparing it for the
 * platform.
 */
#include "eengine/erender/eprojecteddynamicmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eProjectedDynamicMtl, "Projected Dynamic Material", 588, eGeomMtl);

eProjectedDynamicMtl::eProjectedDynamicMtl(cBase* owner) : eGeomMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eProjectedDynamicMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eGeomMtl::Write(file);
    block << m_hTextures[0];
    block << m_color;
    // The platform block is empty but still written, nested inside the outer one, because Read
    // looks for it after the colour.
    cWriteBlock platform(file, PLATFORM_VERSION);
    platform.End();
    block.End();
}
#endif

bool eProjectedDynamicMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && eGeomMtl::Read(file, pool);
    if (ok) {
        block >> m_hTextures[0];
        // A version 1 block has no colour, so m_color keeps the value it had before the read.
        if (block.GetVersion() >= 2) block >> m_color;
        const char* typeName = GetType()->GetTypeName();
        if (!block.HasFailed() && ePlatformBlockFits(file, typeName, PLATFORM_VERSION)) {
            cReadBlock platform(file, PLATFORM_VERSION, true);
            // Contents of a readable block are skipped. An unreadable version is simply ended, and
            // the outer block's state decides success.
            if (ePlatformBlockReadable(platform, typeName, 1, PLATFORM_VERSION)) platform.Skip();
            platform.End();
        }
        ok = !block.HasFailed();
    }
    // The oldest version read is the one shown, as for every other class.
    if (!ok) block.ReadFailed(GetType()->GetTypeName(), OLDEST_VERSION);
    block.End();
    if (!ok) return false;
    PrepareForPlatform();
    return true;
}

void eProjectedDynamicMtl::CopyFrom(const cBase* source) {
    const eProjectedDynamicMtl* from = DynamicCast<eProjectedDynamicMtl>(source);
    if (!from || from == this) return;
    eGeomMtl::CopyFrom(source);
    m_color = from->m_color;
}
