// The platform part of meshes: the chunk that ends each mesh record, which holds the drawing data.
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/edynamicmesh.h"
#include "eengine/eplatformblock.h"
#include "eengine/estaticmesh.h"

namespace {

// TODO(model drawing): the drawing data. Until then the chunk's version is checked and the chunk
// passed over whole, so that meshes with drawing data load all the same.
void SkipChunk(cFile& file, const cType* type, uint32_t version, uint32_t oldest) {
    const char* name = type->GetDisplayName();
    if (!ePlatformBlockFits(file, name)) return;
    cReadBlock chunk(file, version, true);
    if (ePlatformBlockReadable(chunk, name, oldest)) chunk.Skip();
    chunk.End();
}

#if !defined(KG_FINAL)
// TODO(model drawing): the drawing data; a chunk without it until then.
void WriteEmptyChunk(cFile& file, uint32_t version) {
    cWriteBlock chunk(file, version);
    chunk.WriteBool(false);
    chunk.End();
}
#endif

}  // namespace

bool eDynamicMesh::PlatformRead(cFile& file, cMemPool*) {
    FreePlatformData();
    SkipChunk(file, Type(), PLATFORM_VERSION, PLATFORM_VERSION);
    return true;
}

#if !defined(KG_FINAL)
void eDynamicMesh::PlatformWrite(cFile& file) const { WriteEmptyChunk(file, PLATFORM_VERSION); }
#endif

// TODO(model drawing): the drawing data is released here.
void eDynamicMesh::FreePlatformData() { m_pPlatform = nullptr; }

// TODO(model drawing): skin vertices come with the drawing data.
bool eDynamicMesh::HasSkinVerts() const { return false; }

bool eStaticMesh::PlatformRead(cFile& file, cMemPool*) {
    FreePlatformData();
    SkipChunk(file, Type(), PLATFORM_VERSION, PLATFORM_OLDEST_VERSION);
    return true;
}

#if !defined(KG_FINAL)
void eStaticMesh::PlatformWrite(cFile& file) const { WriteEmptyChunk(file, PLATFORM_VERSION); }
#endif

// TODO(model drawing): the drawing data is released here.
void eStaticMesh::FreePlatformData() { m_pPlatform = nullptr; }
