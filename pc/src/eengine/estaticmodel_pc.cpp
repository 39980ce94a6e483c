// The drawing half of static models: the colour chunk after the record, the colour stream, the
// debug drawing of the collision object and the submissions of whole levels and node runs.
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/eplatformblock.h"
#include "eengine/estaticmesh.h"
#include "eengine/estaticmodel.h"
#include "eengine/estaticmodeltemplate.h"

// TODO(model drawing): the colour record; until then the chunk is checked and passed over whole.
bool eStaticModel::PlatformRead(cFile& file, cMemPool*) {
    const char* name = Type()->GetDisplayName();
    if (!ePlatformBlockFits(file, name, PLATFORM_VERSION)) return false;
    cReadBlock chunk(file, PLATFORM_VERSION, true);
    const bool readable = ePlatformBlockReadable(chunk, name);
    if (readable) chunk.Skip();
    chunk.End();
    return readable;
}

#if !defined(KG_FINAL)
// TODO(model drawing): a colour chunk without colours.
void eStaticModel::PlatformWrite(cFile& file) const {
    cWriteBlock chunk(file, PLATFORM_VERSION);
    chunk.WriteBool(false);
    chunk.End();
}
#endif

// TODO(model drawing): the colour stream and the instance lighting.
void eStaticModel::UpdateColorStream(cMemPool*) {}

// TODO(model drawing): the colour stream is released here.
void eStaticModel::FreeColorStream() { m_pInstanceLighting = nullptr; }

// TODO(debug helpers): the collision object's helpers.
void eStaticModel::DrawCollision(eCamera*) {}

// TODO(model drawing): the level's batches as draw entries; until then the submission is recorded.
void eStaticModel::SubmitTriLists(eCamera*, eCameraBins*, int level, const eModelMtl* override, float opacity,
                                  bool, float, bool, uint32_t clipFlags) {
    const eStaticMeshLod& lod = GetStaticModelTemplate()->GetMesh()->GetLod(level);
    if (s_pSubmitHook)
        s_pSubmitHook(*this, {level, -1, lod.m_nFirstBatch, lod.m_nBatches, opacity, clipFlags, override});
}

// TODO(model drawing): the node's run of batches as draw entries; until then it is recorded.
void eStaticModel::SubmitNode(eCamera*, eCameraBins*, int level, int node, const eModelMtl* override,
                              float opacity, float, bool, uint32_t clipFlags) {
    const eStaticMeshLod& lod = GetStaticModelTemplate()->GetMesh()->GetLod(level);
    if (s_pSubmitHook)
        s_pSubmitHook(*this, {level, node, lod.m_nodes[node].nTriListStart, 0, opacity, clipFlags, override});
}

// TODO(model drawing): draws the entry's batches through its material.
void eStaticModel::Draw(const eDrawInfo&) {}
