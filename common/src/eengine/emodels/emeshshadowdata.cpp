/*
 * Holds the vertices, edges and faces used for a mesh's shadow, with code to create, copy, load,
 * check and save them. Create allocates the header and three arrays from six counts, and both
 * Clone and Read build on it. Read only makes sure the sizes fit the block; whether the indices
 * inside make sense is a separate question answered by IsValid, which needs the node and bind
 * counts. The two-weight vertices share the vertex array with the others, coming after them.
 */
#include "eengine/emodels/emeshshadowdata.h"

#include <cstring>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/csourcepath.h"
#include "ccore/cwriteblock.h"

namespace {

// These sizes serve for allocation, copying and the size check in Read, so they must match both
// the structs and the file layout.
constexpr uint32_t VERTEX_BYTES = 16, EDGE_BYTES = 8, FACE_BYTES = 6;

// A zero-filled block of count items; null for none. ok turns false when the pool has no room.
void* Block(cMemPool* pool, uint64_t count, uint32_t itemBytes, uint32_t align, bool& ok) {
    if (count == 0) return nullptr;
    void* p = pool->GetAllocator()->Calloc(size_t(count), itemBytes, align, cSOURCE_FILE, __LINE__);
    ok = ok && p;
    return p;
}

// Every run of the group [first, end) starts at a vertex with an index below limit and ends inside it.
bool RunsFit(const eMeshShadowVertex* v, uint32_t first, uint32_t end, int limit) {
    // A run length is stored at the first vertex of each run: lengths 3 and 2 in a group of 5 are
    // read at 0 and 3, ending exactly at 5. A length of 0 must be refused, or the loop would never
    // advance.
    for (uint32_t i = first; i < end; i += v[i].nRun)
        if (v[i].nRun == 0 || v[i].nIndex >= limit || uint64_t(i) + v[i].nRun > end) return false;
    return true;
}

// Vertex indices are signed 16-bit, so negative ones are ruled out before the unsigned comparison.
bool VertexIndexFits(int16_t index, uint32_t verts) { return index >= 0 && uint32_t(index) < verts; }

}  // namespace

eMeshShadowData* eMeshShadowData::Create(cMemPool* pool, const uint32_t counts[6]) {
    if (!pool) return nullptr;
    bool ok = true;
    auto* data = static_cast<eMeshShadowData*>(Block(pool, 1, sizeof(eMeshShadowData), 16, ok));
    if (!data) return nullptr;
    // Copies all six counts at once, which relies on them standing together in the struct, in this
    // order, from nObjectVerts on.
    std::memcpy(&data->nObjectVerts, counts, 6 * sizeof(uint32_t));
    data->pVerts = static_cast<eMeshShadowVertex*>(Block(pool, data->GetNumVerts(), VERTEX_BYTES, 16, ok));
    data->pEdges = static_cast<eMeshShadowEdge*>(Block(pool, data->nEdges, EDGE_BYTES, 4, ok));
    data->pFaces = static_cast<eMeshShadowFace*>(Block(pool, data->nFaces, FACE_BYTES, 4, ok));
    // An array with a count of 0 is null without being an error; only a failed allocation clears
    // ok. Whatever was allocated is then released together.
    if (!ok) {
        Free(data);
        return nullptr;
    }
    return data;
}

void eMeshShadowData::Free(eMeshShadowData* data) {
    if (!data) return;
    cMemFree(data->pVerts);
    cMemFree(data->pEdges);
    cMemFree(data->pFaces);
    cMemFree(data);
}

eMeshShadowData* eMeshShadowData::Clone(const eMeshShadowData* data, cMemPool* pool) {
    if (!data) return nullptr;
    // The source's own count fields are passed as the array of six, relying on the same layout as
    // Create.
    eMeshShadowData* copy = Create(pool, &data->nObjectVerts);
    if (!copy) return nullptr;
    if (copy->pVerts) std::memcpy(copy->pVerts, data->pVerts, size_t(data->GetNumVerts()) * VERTEX_BYTES);
    if (copy->pEdges) std::memcpy(copy->pEdges, data->pEdges, size_t(data->nEdges) * EDGE_BYTES);
    if (copy->pFaces) std::memcpy(copy->pFaces, data->pFaces, size_t(data->nFaces) * FACE_BYTES);
    return copy;
}

// The counts stand for object, one-weight and two-weight vertices, then edges and faces; the sixth
// is only stored here. With 10, 6, 4, 30 and 12 the data takes 20 * 16 + 30 * 8 + 12 * 6 = 632
// bytes.
eMeshShadowData* eMeshShadowData::Read(cReadBlock& block, cMemPool* pool) {
    uint32_t counts[6];
    block.ReadU32Array(6, counts);
    const uint64_t verts = uint64_t(counts[0]) + counts[1] + counts[2];
    const uint64_t bytes =
        verts * VERTEX_BYTES + uint64_t(counts[3]) * EDGE_BYTES + uint64_t(counts[4]) * FACE_BYTES;
    eMeshShadowData* data = nullptr;
    // The size is summed in 64 bits and compared with the bytes left before allocating, so a
    // damaged count cannot ask for a huge block.
    if (!block.HasFailed() && bytes <= block.GetBytesLeft()) data = Create(pool, counts);
    if (!data) {
        block.FailBlock();
        return nullptr;
    }
    const uint32_t single = counts[0] + counts[1];
    for (uint32_t i = 0; i < single; ++i) {
        eMeshShadowVertex& v = data->pVerts[i];
        block.ReadFloatArray(3, &v.x);
        v.nIndex = block.ReadU8();
        v.nKept = block.ReadU8();
        v.nRun = block.ReadU16();
    }
    eMeshShadowSkinVertex* two = data->GetTwoWeightVerts();
    for (uint32_t i = 0; i < counts[2]; ++i) {
        block.ReadFloatArray(3, &two[i].x);
        // Fills four bytes in one go starting at nMatrixA, so the one-byte members after it must
        // stay adjacent.
        block.ReadBytes(4, &two[i].nMatrixA);
    }
    for (uint32_t i = 0; i < counts[3]; ++i) {
        block.ReadS16Array(2, data->pEdges[i].nVerts);
        block.ReadU16Array(2, data->pEdges[i].nFaces);
    }
    for (uint32_t i = 0; i < counts[4]; ++i) block.ReadS16Array(3, data->pFaces[i].nVerts);
    return data;
}

// Object vertices index nodes and skinned ones index binds, so each group is checked against its
// own limit, and no run may cross from one into the other. Call it before the indices are used for
// lookups.
bool eMeshShadowData::IsValid(int nodes, int binds) const {
    const uint32_t single = nObjectVerts + nSkinVertsOneWeight, verts = GetNumVerts();
    if (!RunsFit(pVerts, 0, nObjectVerts, nodes) || !RunsFit(pVerts, nObjectVerts, single, binds))
        return false;
    const eMeshShadowSkinVertex* two = GetTwoWeightVerts();
    for (uint32_t i = 0; i < nSkinVertsTwoWeight; ++i)
        if (two[i].nMatrixA >= binds || two[i].nMatrixB >= binds) return false;
    for (uint32_t i = 0; i < nEdges; ++i) {
        const eMeshShadowEdge& e = pEdges[i];
        // Both faces of an edge must exist, so edges without any faces are refused.
        if (!VertexIndexFits(e.nVerts[0], verts) || !VertexIndexFits(e.nVerts[1], verts) ||
            e.nFaces[0] >= nFaces || e.nFaces[1] >= nFaces)
            return false;
    }
    for (uint32_t i = 0; i < nFaces; ++i)
        for (int16_t v : pFaces[i].nVerts)
            if (!VertexIndexFits(v, verts)) return false;
    return true;
}

#if !defined(KG_FINAL)
// Must mirror Read field by field, including the order of the vertex groups.
void eMeshShadowData::Write(cWriteBlock& block) const {
    block.WriteIntArray(6, &nObjectVerts);
    const uint32_t single = nObjectVerts + nSkinVertsOneWeight;
    for (uint32_t i = 0; i < single; ++i) {
        const eMeshShadowVertex& v = pVerts[i];
        block.WriteFloatArray(3, &v.x);
        block.WriteU8(v.nIndex);
        block.WriteU8(v.nKept);
        block.WriteU16(v.nRun);
    }
    const eMeshShadowSkinVertex* two = GetTwoWeightVerts();
    for (uint32_t i = 0; i < nSkinVertsTwoWeight; ++i) {
        block.WriteFloatArray(3, &two[i].x);
        block.WriteRaw(4, &two[i].nMatrixA);
    }
    for (uint32_t i = 0; i < nEdges; ++i) {
        // Signed indices are written as unsigned 16-bit values; the bits are the same, and Read
        // takes them back as signed.
        block.WriteU16Array(2, pEdges[i].nVerts);
        block.WriteU16Array(2, pEdges[i].nFaces);
    }
    for (uint32_t i = 0; i < nFaces; ++i) block.WriteU16Array(3, pFaces[i].nVerts);
}
#endif
