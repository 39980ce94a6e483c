/*
 * Loads, checks, saves and copies a mesh with a node hierarchy, bind matrices, look-ats, colliders
 * and optional shadow data. Read empties the mesh, reads the base mesh and then the body, and
 * accepts the result only if IsValid finds its indices consistent; a failure leaves the mesh
 * cleared. Write must keep the same field order as ReadBody, which also handles older versions.
 * The rest of the code leans on one rule checked here: a node's parent has a lower index than the
 * node.
 */
#include "eengine/emodels/edynamicmesh.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(eDynamicMesh, "Dynamic Mesh", 28, eMesh);

namespace {

// The fewest bytes each stored item takes: what counts are checked against before allocating.
constexpr uint32_t MATRIX_BYTES = 48, NAME_BYTES = 28, VECTOR_BYTES = 12;
// 4 + 48 + 28 = 80 bytes: the parent index, the matrix and the name.
constexpr uint32_t NODE_BYTES = 4 + MATRIX_BYTES + NAME_BYTES;
constexpr uint32_t LOOKAT_BYTES = NAME_BYTES + 4 + MATRIX_BYTES + 3 * VECTOR_BYTES;
constexpr uint32_t OLD_COLLIDER_BYTES = 4 + MATRIX_BYTES + VECTOR_BYTES + 4;
// The shape kind of an old collider entry that a nested block follows.
constexpr int16_t OLD_COLLIDER_NESTED = 3;

// Sizes the array from a stored count that the block's bytes can hold, then reads each item.
template <class T, class F>
bool ReadArray(cReadBlock& block, cArray<T>& out, uint32_t itemBytes, F readItem) {
    const uint32_t n = block.ReadU32();
    // The product is taken in 64 bits: 0x10000000 nodes of 80 bytes would wrap to 0 in 32 bits and
    // pass the check. A count beyond the block's bytes fails before any memory is asked for.
    if (block.HasFailed() || uint64_t(n) * itemBytes > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    out.SetSize(int(n), T());
    // The size is checked again in case the array did not reach the requested count.
    if (out.GetSize() != int(n)) return false;
    for (int i = 0; i < int(n); ++i) readItem(out[i]);
    return !block.HasFailed();
}

// Skips n stored items of itemBytes each, when the block holds them.
bool SkipItems(cReadBlock& block, uint32_t n, uint32_t itemBytes) {
    if (block.HasFailed() || uint64_t(n) * itemBytes > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    // Steps through whole 32-bit words, so itemBytes must be a multiple of 4, or the unsigned
    // counter would pass zero without stopping.
    for (uint64_t left = uint64_t(n) * itemBytes; left > 0; left -= 4) block.ReadU32();
    return true;
}

// The collider list of version-6 files, which nothing keeps.
bool SkipOldColliders(cReadBlock& block) {
    const uint32_t n = block.ReadU32();
    if (block.HasFailed() || uint64_t(n) * OLD_COLLIDER_BYTES > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    for (uint32_t i = 0; i < n && !block.HasFailed(); ++i) {
        // Skips 64 bytes, which with the two 16-bit values after them make the 68 of
        // OLD_COLLIDER_BYTES.
        SkipItems(block, 1, 4 + MATRIX_BYTES + VECTOR_BYTES);
        const int16_t kind = block.ReadS16();
        block.ReadS16();
        if (kind == OLD_COLLIDER_NESTED) {
            cReadBlock nested(block.GetFile(), cReadBlock::VERSION_SKIP, false);
            nested.Skip();
            nested.End();
        }
    }
    const uint32_t vectors = block.ReadU32();
    // The vectors, then as many u32 values.
    return SkipItems(block, vectors, VECTOR_BYTES + 4) && !block.HasFailed();
}

}  // namespace

eDynamicMesh::eDynamicMesh(cBase* owner) : eMesh(owner), m_colliders(this) {
    // The two scales must stay reciprocals of each other.
    m_fPositionScale = 1024.0f;
    m_fInvPositionScale = 1.0f / 1024.0f;
}

eDynamicMesh::~eDynamicMesh() { FreeShadowData(); }

void eDynamicMesh::Clear() {
    FreeShadowData();
    m_colliders.RemoveAll();
    nodes.Free();
    m_bindMatrices.Free();
    m_lookAts.Free();
    m_nMorphChannels = 0;
}

void eDynamicMesh::FreeShadowData() {
    eMeshShadowData::Free(m_pShadow);
    m_pShadow = nullptr;
    FreePlatformData();
}

// The mesh takes ownership of data and frees what it held. Passing the pointer it already holds
// must do nothing, or the data would be freed while still in use.
void eDynamicMesh::SetShadowData(eMeshShadowData* data) {
    if (data == m_pShadow) return;
    eMeshShadowData::Free(m_pShadow);
    m_pShadow = data;
}

// Returns the first match from start on, so passing the last result plus one finds the next node
// of the same name. An empty name matches nothing.
int eDynamicMesh::FindNode(const cName& name, int start) const {
    if (name.IsEmpty()) return -1;
    for (int i = start < 0 ? 0 : start; i < nodes.GetSize(); ++i)
        if (nodes[i].m_name == name) return i;
    return -1;
}

int eDynamicMesh::FindCollider(const cName& name) const {
    if (name.IsEmpty()) return -1;
    for (int i = 0; i < m_colliders.GetSize(); ++i)
        if (const eShape* shape = m_colliders.GetAt(i); shape && shape->GetShapeName() == name) return i;
    return -1;
}

// Multiplies local matrices from node up to, but not including, parent. For a chain 5 to 3 to 1,
// asking for 5 relative to 1 gives local 5 times local 3. A parent of -1 includes the root's own
// matrix. When parent is not an ancestor the result is false and out holds a partial product.
bool eDynamicMesh::GetRelativeTransform(int node, int parent, mMatrix4& out) const {
    const int n = nodes.GetSize();
    cASSERT(node > parent);
    cASSERT(node < n && parent < n);
    out = mMatrix4::Identity();
    if (node <= parent || node < 0 || node >= n) return false;
    out = nodes[node].m_local;
    int i = nodes[node].m_nParent;
    // Parents come before their children, so the walk ends; a parent that does not ends it too.
    for (int child = node; i >= 0 && i != parent && i < child; child = i, i = nodes[i].m_nParent) {
        const mMatrix4 below = out;
        out.Multiply(below, nodes[i].m_local);
    }
    return i == parent;
}

bool eDynamicMesh::ReadNodes(cReadBlock& block) {
    return ReadArray(block, nodes, NODE_BYTES, [&](eMeshNode& node) {
        node.m_nParent = int32_t(block.ReadU32());
        node.m_local.Read(block);
        block.ReadName(node.m_name);
    });
}

bool eDynamicMesh::ReadLookAts(cReadBlock& block) {
    return ReadArray(block, m_lookAts, LOOKAT_BYTES, [&](eMeshLookAt& lookAt) {
        block.ReadName(lookAt.m_name);
        lookAt.m_nNode = block.ReadU32();
        lookAt.m_reference.Read(block);
        for (mVector3& v : lookAt.m_basis) {
            float f[3];
            block.ReadFloatArray(3, f);
            v.Set(f[0], f[1], f[2]);
        }
    });
}

bool eDynamicMesh::ReadShadow(cReadBlock& block, cMemPool* pool) {
    // A mesh stored without shadow data is still a successful read, so false comes back only when
    // the block failed.
    if (!block.ReadBool()) return !block.HasFailed();
    m_pShadow = eMeshShadowData::Read(block, pool ? pool : cMemPool::GetPool(this));
    return m_pShadow && !block.HasFailed();
}

bool eDynamicMesh::ReadBody(cReadBlock& block, cMemPool* pool) {
    const uint32_t version = block.GetVersion();
    m_nFirstSkinNode = block.ReadS16();
    block.ReadS16Array(4, m_nHeader);
    if (!ReadNodes(block) ||
        !ReadArray(block, m_bindMatrices, MATRIX_BYTES, [&](mMatrix4& m) { m.Read(block); }) ||
        !ReadLookAts(block))
        return false;
    // Version 6 has the old collider list, which is stepped over so that reading stays aligned;
    // other versions load theirs. Shadow data exists from version 8 on.
    if (version == 6 ? !SkipOldColliders(block) : !m_colliders.Read(block)) return false;
    return version < 8 || ReadShadow(block, pool);
}

// Node 0 is the one root, with parent -1, and each later node's parent lies before it. Colliders
// and look-ats must name existing nodes, and the skinned run must fit: with 10 nodes and first
// skin node 4, at most 6 bind matrices pass.
bool eDynamicMesh::IsValid() const {
    const int n = nodes.GetSize(), binds = m_bindMatrices.GetSize();
    for (int i = 0; i < n; ++i)
        if (i == 0 ? nodes[i].m_nParent != -1 : (nodes[i].m_nParent < 0 || nodes[i].m_nParent >= i))
            return false;
    for (int i = 0; i < m_colliders.GetSize(); ++i)
        if (const eShape* shape = m_colliders.GetAt(i); shape && shape->GetNodeIndex() >= uint32_t(n))
            return false;
    for (int i = 0; i < m_lookAts.GetSize(); ++i)
        if (m_lookAts[i].m_nNode >= uint32_t(n)) return false;
    if ((binds > 0 && m_nFirstSkinNode < 0) || m_nFirstSkinNode + binds > n) return false;
    return !m_pShadow || m_pShadow->IsValid(n, binds);
}

bool eDynamicMesh::Read(cFile& file, cMemPool* pool) {
    Clear();
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && eMesh::Read(file, pool);
    ok = ok && ReadBody(block, pool) && !block.HasFailed() && IsValid();
    // The platform data is read after the indices have been checked, and the block is tested again
    // afterwards.
    if (ok) PlatformRead(file, pool);
    if (ok && block.HasFailed()) ok = false;
    if (!ok) {
        Clear();
        cRecordReadFailed(block, Type(), OLDEST_VERSION);
    }
    // The block is closed on failure too.
    block.End();
    return ok;
}

#if !defined(KG_FINAL)
void eDynamicMesh::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eMesh::Write(file);
    block.WriteS16(m_nFirstSkinNode);
    block.WriteU16Array(4, m_nHeader);
    block.WriteU32(uint32_t(nodes.GetSize()));
    for (int i = 0; i < nodes.GetSize(); ++i) {
        // The root's -1 is stored as 0xFFFFFFFF and comes back as -1 through the cast in
        // ReadNodes.
        block.WriteU32(uint32_t(nodes[i].m_nParent));
        nodes[i].m_local.Write(block);
        block.WriteName(nodes[i].m_name);
    }
    block.WriteU32(uint32_t(m_bindMatrices.GetSize()));
    for (int i = 0; i < m_bindMatrices.GetSize(); ++i) m_bindMatrices[i].Write(block);
    block.WriteU32(uint32_t(m_lookAts.GetSize()));
    for (int i = 0; i < m_lookAts.GetSize(); ++i) {
        const eMeshLookAt& lookAt = m_lookAts[i];
        block.WriteName(lookAt.m_name);
        block.WriteU32(lookAt.m_nNode);
        lookAt.m_reference.Write(block);
        for (const mVector3& v : lookAt.m_basis) block.WriteFloatArray(3, &v.x);
    }
    m_colliders.Write(block);
    block.WriteBool(m_pShadow != nullptr);
    if (m_pShadow) m_pShadow->Write(block);
    PlatformWrite(file);
    block.End();
}
#endif

void eDynamicMesh::CopyFrom(const cBase* source) {
    const eDynamicMesh* other = DynamicCast<eDynamicMesh>(source);
    if (!other || other == this) return;
    eMesh::CopyFrom(source);
    // The old shadow data goes before the new is cloned. Each mesh frees its own, so the pointer
    // must never be shared between two meshes.
    FreeShadowData();
    m_nFirstSkinNode = other->m_nFirstSkinNode;
    for (int i = 0; i < 4; ++i) m_nHeader[i] = other->m_nHeader[i];
    m_nMorphChannels = other->m_nMorphChannels;
    nodes = other->nodes;
    m_bindMatrices = other->m_bindMatrices;
    m_lookAts = other->m_lookAts;
    m_colliders.Copy(other->m_colliders);
    m_pShadow = eMeshShadowData::Clone(other->m_pShadow, cMemPool::GetPool(this));
}
