// The bump offset map's PC part: nothing to draw with, so its platform block is skipped.
#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/ebumpoffsetmap.h"
#include "eengine/erender/evideo_pc.h"

void eBumpOffsetMap::ReadPlatformData(cFile& file) {
    // Leaving here happens before a cReadBlock exists, so there is no block to end.
    if (!ePlatformBlockFits(file, "eBumpOffsetMap")) return;
    cReadBlock block(file, PLATFORM_VERSION, true);
    // An unreadable block is not skipped, but End still runs for it.
    if (ePlatformBlockReadable(block, "eBumpOffsetMap")) block.Skip();
    block.End();
}

#if !defined(KG_FINAL)
void eBumpOffsetMap::WritePlatformData(cFile& file) const {
    // The block carries a version and no contents, which fits a reader that skips whatever it
    // finds.
    cWriteBlock block(file, PLATFORM_VERSION);
    block.End();
}
#endif

void eBumpOffsetMap::Bind(int stage, eCamera*, eWorld*) {
    cASSERTFALSE("Bump offset not supported on DTW");
    // Clearing the stage keeps a texture bound earlier from being sampled in the map's place.
    eVideoPlatform::GetDevice()->SetTexture(static_cast<DWORD>(stage), nullptr);
}
