/*
 * Loads, saves, copies and frees a mesh made of detail levels, each with a tree of nodes and one
 * box per node, plus an optional collision shape that the mesh owns. Read accepts several stored
 * versions, sends each level through the tree reader for its version, and drops the levels and the
 * shape if a step fails. Counts from the file are checked against the bytes left before an array
 * grows. Each tree is checked once on loading, so that later walks can follow child indices
 * without testing them.
 */
#include "eengine/emodels/estaticmesh.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/emeshshape.h"

cCLASS_TYPE(eStaticMesh, "Static Mesh", 20, eMesh);

namespace {

// Least stored sizes: a level has three u32 fields and at least one u32 count, a node two u16
// values. They only bound the counts, so a level may take more bytes than this.
constexpr uint32_t LOD_BYTES = 12 + 4, NODE_BYTES = 4, BOX_BYTES = 24,
                   OLD_ENTRY_BYTES = NODE_BYTES + BOX_BYTES;

// Sizes the array from a stored count that the block's bytes can hold.
template <class T>
bool Resize(cReadBlock& block, cArray<T>& out, uint32_t n, uint32_t itemBytes) {
    // The product is taken in 64 bits so that a huge count cannot wrap: 0x20000000 items of 24
    // bytes would come to 0 in 32 bits and pass.
    if (block.HasFailed() || uint64_t(n) * itemBytes > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    out.SetSize(int(n), T());
    return out.GetSize() == int(n);
}

void ReadNode(cReadBlock& block, eStaticMeshLodNode& node) {
    node.nTriListStart = block.ReadU16();
    node.m_nChildren = block.ReadU16();
}

// Version 6: the nodes, then the boxes.
bool ReadTree(cReadBlock& block, eStaticMeshLod& lod) {
    if (!Resize(block, lod.m_nodes, block.ReadU32(), NODE_BYTES)) return false;
    for (int i = 0; i < lod.m_nodes.GetSize(); ++i) ReadNode(block, lod.m_nodes[i]);
    if (!Resize(block, lod.m_boxes, block.ReadU32(), BOX_BYTES)) return false;
    for (int i = 0; i < lod.m_boxes.GetSize(); ++i) lod.m_boxes[i].Read(block);
    return !block.HasFailed();
}

// Older versions: one count of (node, box) entries.
bool ReadOldTree(cReadBlock& block, eStaticMeshLod& lod) {
    const uint32_t n = block.ReadU32();
    // Both arrays are sized before any entry is read, so the first call checks the full 28 bytes
    // of each pair and the second asks for less.
    if (!Resize(block, lod.m_nodes, n, OLD_ENTRY_BYTES) || !Resize(block, lod.m_boxes, n, BOX_BYTES))
        return false;
    for (int i = 0; i < int(n); ++i) {
        ReadNode(block, lod.m_nodes[i]);
        lod.m_boxes[i].Read(block);
    }
    return !block.HasFailed();
}

}  // namespace

// Counts the set bits among the top three: 0xA000 has bits 15 and 13 set and gives 2.
int eStaticMeshLodNode::GetNumChildren() const {
    return ((m_nChildren >> 15) & 1) + ((m_nChildren >> 14) & 1) + ((m_nChildren >> 13) & 1);
}

bool eStaticMeshLod::IsValid() const {
    const int n = m_nodes.GetSize();
    if (m_boxes.GetSize() != n) return false;
    for (int i = 0; i < n; ++i) {
        const eStaticMeshLodNode& node = m_nodes[i];
        // Children must lie after their parent, which rules out cycles, and end within the array:
        // first child 5 with two children needs at least 7 nodes.
        if (node.GetNumChildren() > 0 &&
            (node.GetFirstChild() <= i || node.GetFirstChild() + node.GetNumChildren() > n))
            return false;
    }
    return true;
}

eStaticMesh::eStaticMesh(cBase* owner) : eMesh(owner) {
    m_fPositionScale = 128.0f;
    m_fInvPositionScale = 1.0f / 128.0f;
}

eStaticMesh::~eStaticMesh() { Clear(); }

void eStaticMesh::Clear() {
    FreePlatformData();
    SetCollision(nullptr);
    m_lods.Free();
}

void eStaticMesh::SetCollision(eMeshShape* shape) {
    // Setting the shape already held must not delete it.
    if (shape == m_pCollision) return;
    delete m_pCollision;
    m_pCollision = shape;
    if (shape) shape->SetOwner(this);
}

bool eStaticMesh::ReadLods(cReadBlock& block) {
    if (!Resize(block, m_lods, block.ReadU32(), LOD_BYTES)) return false;
    const bool tree = block.GetVersion() >= 6;
    for (int i = 0; i < m_lods.GetSize(); ++i) {
        eStaticMeshLod& lod = m_lods[i];
        lod.m_nFirst = block.ReadU32();
        lod.m_nBatches = block.ReadU32();
        lod.m_nFirstBatch = block.ReadU32();
        if (!(tree ? ReadTree(block, lod) : ReadOldTree(block, lod)) || !lod.IsValid()) return false;
    }
    return true;
}

bool eStaticMesh::Read(cFile& file, cMemPool* pool) {
    Clear();
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && eMesh::Read(file, pool) && ReadLods(block);
    if (ok && block.GetVersion() >= 5) ok = block.ReadObject(pool, this, m_pCollision);
    if (ok && !block.HasFailed()) {
        PlatformRead(file, pool);
        if (block.GetVersion() == 4) block.Skip();
    }
    if (ok && block.HasFailed()) ok = false;
    if (!ok) {
        // Levels and shape read before the failure are dropped here; the block is ended on both
        // paths.
        Clear();
        cRecordReadFailed(block, Type(), OLDEST_VERSION);
    }
    block.End();
    return ok;
}

#if !defined(KG_FINAL)
void eStaticMesh::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eMesh::Write(file);
    // Order and widths must match what ReadLods and ReadTree expect of the newest version.
    block.WriteU32(uint32_t(m_lods.GetSize()));
    for (int i = 0; i < m_lods.GetSize(); ++i) {
        const eStaticMeshLod& lod = m_lods[i];
        block.WriteU32(lod.m_nFirst);
        block.WriteU32(lod.m_nBatches);
        block.WriteU32(lod.m_nFirstBatch);
        block.WriteU32(uint32_t(lod.m_nodes.GetSize()));
        for (int j = 0; j < lod.m_nodes.GetSize(); ++j) {
            block.WriteU16(lod.m_nodes[j].nTriListStart);
            block.WriteU16(lod.m_nodes[j].m_nChildren);
        }
        block.WriteU32(uint32_t(lod.m_boxes.GetSize()));
        for (int j = 0; j < lod.m_boxes.GetSize(); ++j) lod.m_boxes[j].Write(block);
    }
    block.WriteObjectRef(m_pCollision);
    PlatformWrite(file);
    block.End();
}
#endif

void eStaticMesh::CopyFrom(const cBase* source) {
    const eStaticMesh* other = DynamicCast<eStaticMesh>(source);
    // Copying from itself must stop here, as Clear would empty the levels before they are copied.
    if (!other || other == this) return;
    eMesh::CopyFrom(source);
    Clear();
    m_lods = other->m_lods;
    // The shape is cloned because each mesh deletes its own.
    if (other->m_pCollision)
        SetCollision(static_cast<eMeshShape*>(other->m_pCollision->Clone(cMemPool::GetPool(this), this)));
}
