// The drawing half of heightmaps and their templates: the template's chunk of vertex data, the
// instance's colour stream, the ordinary passes' tile cull and the tile draw.
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/eheightmap.h"
#include "eengine/eheightmaptemplate.h"
#include "eengine/eplatformblock.h"

// TODO(heightmap drawing): the vertex data, read from the chunk or built from the height file; until
// then the chunk is checked and passed over whole.
bool eHeightmapTemplate::PlatformRead(cFile& file, cMemPool*) {
    FreePlatformData();
    const char* name = Type()->GetDisplayName();
    if (!ePlatformBlockFits(file, name, PLATFORM_VERSION)) return false;
    cReadBlock chunk(file, PLATFORM_VERSION, true);
    const bool readable = ePlatformBlockReadable(chunk, name, PLATFORM_VERSION, PLATFORM_VERSION);
    if (readable) chunk.Skip();
    chunk.End();
    return readable;
}

#if !defined(KG_FINAL)
// TODO(heightmap drawing): a chunk whose has-data flag is false.
void eHeightmapTemplate::PlatformWrite(cFile& file) const {
    cWriteBlock chunk(file, PLATFORM_VERSION);
    chunk.WriteBool(false);
    chunk.End();
}
#endif

// TODO(heightmap drawing): the vertex data is released here.
void eHeightmapTemplate::FreePlatformData() { m_pPlatformData = nullptr; }

// TODO(heightmap drawing): the instance's colour record; none is stored yet.
bool eHeightmap::PlatformRead(cFile&, cMemPool*) { return true; }

// TODO(heightmap drawing): the instance's colour stream.
void eHeightmap::UpdateColorStream(cMemPool*) {}

// TODO(heightmap drawing): the colour stream is released here.
void eHeightmap::FreeColorStream() { m_pPlatformData = nullptr; }

// TODO(heightmap drawing): the template's platform record is needed as well.
bool eHeightmap::HasDrawData() const {
    const eHeightmapTemplate* heightmapTemplate = GetHeightmapTemplate();
    return heightmapTemplate && heightmapTemplate->m_tiles.GetSize() > 0;
}

// TODO(heightmap drawing): the quad-tree cull of the ordinary passes.
void eHeightmap::CullPatches(eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*, float,
                             float) {}

// TODO(heightmap drawing): draws the entry's tile through its material.
void eHeightmap::Draw(const eDrawInfo&) {}
