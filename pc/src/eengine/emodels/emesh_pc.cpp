// The platform part of meshes: the chunk that ends each mesh record, the drawing data it fills and
// the Direct3D buffers made from it, and the counted indexed draw.
#include "eengine/emodels/emesh_pc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

constexpr uint32_t VERTEX_BLOCK_VERSION = 1;
constexpr uint32_t STATIC_OLDEST_PLAIN_END = 3;

// A zeroed array of n items in the pool; null for n <= 0 or a failed allocation.
template <class T>
T* NewArray(cMemPool* pool, int64_t n) {
    if (n <= 0) return nullptr;
    void* memory = pool->GetAllocator()->Alloc(size_t(n) * sizeof(T), alignof(T), cSOURCE_FILE, __LINE__);
    if (memory) std::memset(memory, 0, size_t(n) * sizeof(T));
    return static_cast<T*>(memory);
}

// A value-initialised record in the pool; null when the allocation fails.
template <class T>
T* NewRecord(cMemPool* pool) {
    void* memory = pool->GetAllocator()->Alloc(sizeof(T), alignof(T), cSOURCE_FILE, __LINE__);
    // Value-initialising leaves pointers null and counts zero, so FreePlatformData can clean up
    // after a read that stopped part way.
    return memory ? new (memory) T{} : nullptr;
}

template <class T>
void FreeRecord(T*& p) {
    // The record was built with placement new, so its destructor is called by hand before the
    // memory goes back.
    if (!p) return;
    p->~T();
    cMemFree(p);
    p = nullptr;
}

// Gives back the memory without running destructors, so it suits plain data and leaves anything
// the elements point to for the caller to free first.
template <class T>
void FreeArray(T*& p) {
    if (p) cMemFree(p);
    p = nullptr;
}

template <class T>
void ReleaseBuffer(T*& buffer) {
    if (buffer) buffer->Release();
    buffer = nullptr;
}

// A stored count that the bytes left can hold at itemSize bytes each; otherwise the block fails.
bool CountFits(cReadBlock& block, int64_t count, uint64_t itemSize, const char* meshName) {
    // Testing the count before allocating keeps a damaged file from asking for a huge array. The
    // 64-bit product cannot wrap for the 32-bit counts read here: 1000 lists of 14 bytes need
    // 14000 bytes left.
    if (count >= 0 && uint64_t(count) * itemSize <= block.GetBytesLeft()) return true;
    cLogError("Mesh [%s]: a count of %lld does not fit its platform chunk.", meshName, (long long)count);
    block.FailBlock();
    return false;
}

// Matches the form that ReadVertexBlocks keeps; CreateBuffers uses it for both the buffer size and
// the copy, so the two choices must go together.
uint32_t VertexSize() {
    return eVideoPlatform::HasVertexShaders() ? sizeof(ePackedVertex) : sizeof(eFloatVertex);
}

// Both vertex blocks; the path's form into its array, the other passed over unread.
bool ReadVertexBlocks(cReadBlock& chunk, int32_t count, ePackedVertex*& packed, eFloatVertex*& floats,
                      cMemPool* pool, const char* meshName) {
    const bool shaders = eVideoPlatform::HasVertexShaders();
    bool ok = true;
    for (int form = 0; form < 2; ++form) {
        cReadBlock block(chunk.GetFile(), VERTEX_BLOCK_VERSION, true);
        // Form 0 is the packed one, so with vertex shaders the first block is kept and without
        // them the second.
        const bool kept = (form == 0) == shaders;
        const uint32_t size = form == 0 ? sizeof(ePackedVertex) : sizeof(eFloatVertex);
        if (kept && count > 0) {
            // The count is tested against this nested block, not the whole chunk, so a short block
            // cannot be filled from the one after it.
            if (block.IsVersion(VERTEX_BLOCK_VERSION) && CountFits(block, count, size, meshName)) {
                void* out = form == 0 ? static_cast<void*>(packed = NewArray<ePackedVertex>(pool, count))
                                      : static_cast<void*>(floats = NewArray<eFloatVertex>(pool, count));
                if (out) block.ReadRaw(int(uint32_t(count) * size), out);
            }
            // A wrong version or a failed allocation leaves both pointers null and is caught here.
            // With a count of 0 this step is not reached and the read succeeds without an array.
            ok = ok && !block.HasFailed() && (packed || floats);
        }
        // Passes over whatever of the block was not read, so the next read starts at the right
        // place.
        block.Skip();
        block.End();
    }
    return ok;
}

IDirect3DVertexBuffer9* CreateVertexBuffer(uint32_t bytes, uint32_t fvf) {
    IDirect3DVertexBuffer9* pVertexBuffer = nullptr;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (!device) return nullptr;
    // A managed buffer keeps a system-memory copy in Direct3D, so it need not be filled again
    // after a device reset.
    if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &pVertexBuffer,
                                          nullptr)))
        pVertexBuffer = nullptr;
    cASSERTEXPR(pVertexBuffer != NULL, "pVertexBuffer != NULL", nullptr);
    return pVertexBuffer;
}

IDirect3DIndexBuffer9* CreateIndexBuffer(uint32_t bytes) {
    IDirect3DIndexBuffer9* pIndexBuffer = nullptr;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (!device) return nullptr;
    if (FAILED(device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &pIndexBuffer, nullptr)))
        pIndexBuffer = nullptr;
    cASSERTEXPR(pIndexBuffer != NULL, "pIndexBuffer != NULL", nullptr);
    return pIndexBuffer;
}

// Whole-buffer lock, copy, unlock.
template <class Buffer>
void Upload(Buffer* buffer, const void* data, size_t bytes) {
    void* locked = nullptr;
    // A missing buffer or array is passed over quietly, so CreateBuffers can call this for parts
    // that a mesh does not have.
    if (!buffer || !data || FAILED(buffer->Lock(0, 0, &locked, 0)) || !locked) return;
    std::memcpy(locked, data, bytes);
    buffer->Unlock();
}

// Both buffers of a record inside one device lock; uploaded after it.
template <class Record>
void CreateBuffers(Record& r) {
    // The fixed-function format is position, normal and one pair of texture coordinates: 12 + 12 +
    // 8 = 32 bytes, the eight floats of eFloatVertex. The shader path passes 0 instead.
    const uint32_t fvf = eVideoPlatform::HasVertexShaders() ? 0 : D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    {
        eVideoLockScope lock;
        if (r.nVerts > 0 && (r.pPackedVerts || r.pFloatVerts))
            r.pVertexBuffer = CreateVertexBuffer(uint32_t(r.nVerts) * VertexSize(), fvf);
        if (r.nIndices > 0 && r.pIndices) r.pIndexBuffer = CreateIndexBuffer(uint32_t(r.nIndices) * 2);
    }
    // At most one of the two arrays is set after a read, so this picks the form the buffer was
    // sized for.
    const void* verts = r.pPackedVerts ? static_cast<const void*>(r.pPackedVerts) : r.pFloatVerts;
    Upload(r.pVertexBuffer, verts, size_t(r.nVerts) * VertexSize());
    Upload(r.pIndexBuffer, r.pIndices, size_t(r.nIndices) * 2);
}

// Reads the count and then that many 16-bit indices. A count of 0 succeeds with a null array; a
// count that does not fit, or a failed allocation, returns false.
bool ReadIndices(cReadBlock& chunk, int32_t& count, uint16_t*& indices, cMemPool* pool,
                 const char* meshName) {
    count = chunk.ReadInt();
    if (!CountFits(chunk, count, 2, meshName)) return false;
    indices = NewArray<uint16_t>(pool, count);
    if (count > 0 && !indices) return false;
    chunk.ReadU16Array(count, indices);
    return true;
}

// Every index of the range below limit, and the range inside the index array.
bool RangeFits(const uint16_t* indices, int32_t nIndices, uint32_t start, uint32_t count, bool strips,
               uint32_t limit) {
    // In strips count is a number of indices, in lists a number of triangles: 10 means 10 indices
    // or 30. The 64-bit sum keeps a large start from wrapping past the test, which must pass
    // before any index is looked at.
    const uint64_t n = strips ? count : uint64_t(count) * 3;
    if (uint64_t(start) + n > uint64_t(std::max(nIndices, 0))) return false;
    for (uint64_t i = 0; i < n; ++i)
        if (indices[start + i] >= limit) return false;
    return true;
}

void ReportDroppedList(const char* meshName, const char* kind, int bucket, int list) {
    cLogError("Mesh [%s]: %s list %i of bucket %i does not fit its vertices or indices; it is dropped.",
              meshName, kind, list, bucket);
}

#if !defined(KG_FINAL)
// The other path's vertex form of one vertex.
eFloatVertex Unpacked(const ePackedVertex& p, float unit) {
    // Undoes the scales of ePackedVertex::Pack; unit is one over the position scale used for
    // packing.
    return {p.x * unit,      p.y * unit,      p.z * unit,    p.nx / 16384.0f,
            p.ny / 16384.0f, p.nz / 16384.0f, p.u / 1024.0f, p.v / 1024.0f};
}

ePackedVertex Packed(const eFloatVertex& f, float positionScale) {
    ePackedVertex p;
    p.Pack(mVector3(f.x, f.y, f.z), mVector3(f.nx, f.ny, f.nz), f.u, f.v, positionScale);
    return p;
}

// Both vertex blocks filled, whichever form the record kept.
void WriteVertexBlocks(cFile& file, int32_t count, const ePackedVertex* packed, const eFloatVertex* floats,
                       float positionScale) {
    // Without either array both blocks are written empty, so the loops never reach a null pointer.
    const int32_t n = (packed || floats) ? std::max(count, 0) : 0;
    cWriteBlock packedBlock(file, VERTEX_BLOCK_VERSION);
    for (int32_t i = 0; i < n; ++i) {
        // A vertex is converted just when its form is not the one in memory. The file thus holds
        // both forms and can be read on either path.
        const ePackedVertex v = packed ? packed[i] : Packed(floats[i], positionScale);
        packedBlock.WriteRaw(sizeof(v), &v);
    }
    packedBlock.End();
    cWriteBlock floatBlock(file, VERTEX_BLOCK_VERSION);
    for (int32_t i = 0; i < n; ++i) {
        const eFloatVertex v = floats ? floats[i] : Unpacked(packed[i], 1.0f / positionScale);
        floatBlock.WriteRaw(sizeof(v), &v);
    }
    floatBlock.End();
}

void WriteIndices(cWriteBlock& chunk, int32_t count, const uint16_t* indices) {
    chunk.WriteInt(indices ? count : 0);
    if (indices) chunk.WriteU16Array(count, indices);
}
#endif

}  // namespace

// Stores fixed-point values: a normal component of 1.0 becomes 16384 and a texture coordinate of
// 0.5 becomes 512. The position scale is the caller's and is not stored in the vertex, so whoever
// decodes it must use the same one.
void ePackedVertex::Pack(const mVector3& position, const mVector3& normal, float tu, float tv,
                         float positionScale) {
    x = Saturate(position.x * positionScale);
    y = Saturate(position.y * positionScale);
    z = Saturate(position.z * positionScale);
    u = Saturate(tu * 1024.0f);
    nx = Saturate(normal.x * 16384.0f);
    ny = Saturate(normal.y * 16384.0f);
    nz = Saturate(normal.z * 16384.0f);
    v = Saturate(tv * 1024.0f);
}

// Draws and adds to the static or dynamic triangle count. The result is the running number of draw
// calls with this one included, not a success code; the outcome of the Direct3D call is not looked
// at.
int DrawIndexedPrimitiveCounted(int type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t primitiveCount, bool isStatic) {
    eVideoPlatform::GetDevice()->DrawIndexedPrimitive(D3DPRIMITIVETYPE(type), baseVertex, minIndex,
                                                      numVertices, startIndex, primitiveCount);
    eVideo::s_nStats[isStatic ? eVideo::STAT_STATIC_TRIANGLES : eVideo::STAT_DYNAMIC_TRIANGLES] +=
        int32_t(primitiveCount);
    return ++eVideo::s_nStats[eVideo::STAT_DRAW_CALLS];
}

// ---- Static meshes

namespace {

bool ReadStaticLists(cReadBlock& chunk, eStaticMeshPCData& r, cMemPool* pool, const char* meshName) {
    r.bStrips = chunk.ReadBool();
    r.nTriLists = chunk.ReadInt();
    // A stored list takes 14 bytes: two 32-bit and three 16-bit values.
    if (!CountFits(chunk, r.nTriLists, 14, meshName)) return false;
    r.pTriLists = NewArray<eStaticMeshTriList>(pool, r.nTriLists);
    if (r.nTriLists > 0 && !r.pTriLists) return false;
    for (int32_t i = 0; i < r.nTriLists; ++i) {
        eStaticMeshTriList& list = r.pTriLists[i];
        list.nBaseVertex = chunk.ReadU32();
        list.nStartIndex = chunk.ReadU32();
        list.nVerts = chunk.ReadU16();
        list.nCount = chunk.ReadU16();
        list.nMaterial = chunk.ReadU16();
    }
    return true;
}

// A list that does not fit draws nothing; its run flag stays, so that node runs end where they did.
void CheckStaticLists(eStaticMeshPCData& r, const char* meshName) {
    for (int32_t i = 0; i < r.nTriLists; ++i) {
        eStaticMeshTriList& list = r.pTriLists[i];
        // The base vertex shares its word with the run-end flag, so the flag is masked off before
        // the range is tested.
        const uint64_t base = list.nBaseVertex & eStaticMeshTriList::BASE_MASK;
        const bool fits =
            base + list.nVerts <= uint64_t(std::max(r.nVerts, 0)) &&
            RangeFits(r.pIndices, r.nIndices, list.nStartIndex, list.nCount, r.bStrips, list.nVerts);
        if (fits) continue;
        ReportDroppedList(meshName, "triangle", 0, i);
        list.nBaseVertex &= eStaticMeshTriList::RUN_END;
        list.nVerts = list.nCount = 0;
    }
}

}  // namespace

// Returns true on every path: a block that is absent, unreadable or refused leaves the mesh
// without drawing data but does not stop the load.
bool eStaticMesh::PlatformRead(cFile& file, cMemPool*) {
    FreePlatformData();
    const char* typeName = Type()->GetDisplayName();
    if (!ePlatformBlockFits(file, typeName, PLATFORM_VERSION)) return true;
    cReadBlock chunk(file, PLATFORM_VERSION, true);
    if (ePlatformBlockReadable(chunk, typeName, PLATFORM_OLDEST_VERSION) && chunk.ReadBool()) {
        m_pPlatform = NewRecord<eStaticMeshPCData>(eVideo::GetVideoPool(this));
        if (m_pPlatform && !ReadPlatformData(chunk)) FreePlatformData();
        // Anything a version 3 chunk holds beyond the fields read here is passed over before the
        // block is closed.
        if (chunk.GetVersion() == STATIC_OLDEST_PLAIN_END) chunk.Skip();
    }
    chunk.End();
    // Comes after the lists are read, since the node starts are compared with their final number.
    CheckNodeRuns();
    return true;
}

// Reads the lists, the vertex count, both vertex blocks and the indices, in the order
// PlatformWrite stores them. A false result may leave the record half filled; PlatformRead then
// frees it.
bool eStaticMesh::ReadPlatformData(cReadBlock& chunk) {
    eStaticMeshPCData& r = *m_pPlatform;
    // The arrays go into the same pool as the record that owns them.
    cMemPool* pool = cMemPool::GetPool(m_pPlatform);
    const char* meshName = GetName();
    if (!ReadStaticLists(chunk, r, pool, meshName)) return false;
    r.nVerts = chunk.ReadInt();
    if (!CountFits(chunk, r.nVerts, sizeof(ePackedVertex), meshName)) return false;
    if (!ReadVertexBlocks(chunk, r.nVerts, r.pPackedVerts, r.pFloatVerts, pool, meshName)) return false;
    if (!ReadIndices(chunk, r.nIndices, r.pIndices, pool, meshName) || chunk.HasFailed()) return false;
    // The lists come first in the file but can be checked only now, when the vertices and indices
    // they refer to are known.
    CheckStaticLists(r, meshName);
    CreateBuffers(r);
    return true;
}

void eStaticMesh::CheckNodeRuns() {
    // Without drawing data there are no lists to check against; the runs stay as the file has them
    // (the cull and a write back need them).
    if (!m_pPlatform) return;
    const int32_t lists = m_pPlatform->nTriLists;
    for (int l = 0; l < m_lods.GetSize(); ++l)
        for (int n = 0; n < m_lods[l].m_nodes.GetSize(); ++n) {
            uint16_t& start = m_lods[l].m_nodes[n].nTriListStart;
            // A node without lists keeps its marker. With 10 lists the valid starts are 0 to 9,
            // and a start of 10 or more is replaced by the marker.
            if (start == eStaticMeshLodNode::NO_TRILIST || start < lists) continue;
            cLogError("Mesh [%s]: node %i of level %i starts at list %i of %i; it draws nothing.", GetName(),
                      n, l, int(start), int(lists));
            start = eStaticMeshLodNode::NO_TRILIST;
        }
}

#if !defined(KG_FINAL)
// The vertex blocks are nested in the open chunk, so they go through the file while the plain
// fields go through the chunk. Order and widths must match ReadPlatformData and ReadStaticLists.
void eStaticMesh::PlatformWrite(cFile& file) const {
    cWriteBlock chunk(file, PLATFORM_VERSION);
    const eStaticMeshPCData* r = m_pPlatform;
    chunk.WriteBool(r != nullptr);
    if (r) {
        chunk.WriteBool(r->bStrips);
        chunk.WriteInt(r->nTriLists);
        for (int32_t i = 0; i < r->nTriLists; ++i) {
            const eStaticMeshTriList& list = r->pTriLists[i];
            chunk.WriteU32(list.nBaseVertex);
            chunk.WriteU32(list.nStartIndex);
            chunk.WriteU16(list.nVerts);
            chunk.WriteU16(list.nCount);
            chunk.WriteU16(list.nMaterial);
        }
        chunk.WriteInt(r->nVerts);
        WriteVertexBlocks(file, r->nVerts, r->pPackedVerts, r->pFloatVerts, STATIC_POSITION_SCALE);
        WriteIndices(chunk, r->nIndices, r->pIndices);
    }
    chunk.End();
}
#endif

// Releases the buffers and arrays before the record, which holds the only pointers to them here.
// The member ends up null, so another call does nothing.
void eStaticMesh::FreePlatformData() {
    if (!m_pPlatform) return;
    eStaticMeshPCData& r = *m_pPlatform;
    ReleaseBuffer(r.pVertexBuffer);
    ReleaseBuffer(r.pIndexBuffer);
    FreeArray(r.pTriLists);
    FreeArray(r.pPackedVerts);
    FreeArray(r.pFloatVerts);
    FreeArray(r.pIndices);
    FreeRecord(m_pPlatform);
}

// ---- Dynamic meshes

namespace {

void ReadSkinList(cReadBlock& chunk, eSkinTriList& list) {
    list.nFirstSkinVert = chunk.ReadU16();
    list.nSkinVerts = chunk.ReadU16();
    list.nStartIndex = chunk.ReadU32();
    list.nCount = chunk.ReadU16();
    list.nNode = chunk.ReadU16();
    for (uint16_t& n : list.nBones) n = chunk.ReadU16();
}

void ReadRigidList(cReadBlock& chunk, eRigidTriList& list) {
    list.nBaseVertex = chunk.ReadU16();
    list.nVerts = chunk.ReadU16();
    list.nStartIndex = chunk.ReadU32();
    list.nCount = chunk.ReadU16();
    list.nNode = chunk.ReadU16();
}

bool ReadMorphTargets(cReadBlock& chunk, eDynamicMeshPCData& r, int b, cMemPool* pool, const char* meshName) {
    r.nMorphTargets[b] = chunk.ReadU8();
    // Eight bytes is what a target needs at the least: its delta count and its scale.
    if (!CountFits(chunk, r.nMorphTargets[b], 8, meshName)) return false;
    // The array starts zeroed, so targets not yet reached have null delta pointers when a read
    // stops early, and FreePlatformData can walk them all.
    r.pMorphTargets[b] = NewArray<eMorphTarget>(pool, r.nMorphTargets[b]);
    if (r.nMorphTargets[b] && !r.pMorphTargets[b]) return false;
    for (int t = 0; t < r.nMorphTargets[b]; ++t) {
        eMorphTarget& target = r.pMorphTargets[b][t];
        target.nDeltas = chunk.ReadInt();
        target.fScale = chunk.ReadFloat();
        if (!CountFits(chunk, target.nDeltas, 8, meshName)) return false;
        target.pDeltas = NewArray<eMorphDelta>(pool, target.nDeltas);
        if (target.nDeltas > 0 && !target.pDeltas) return false;
        for (int32_t d = 0; d < target.nDeltas; ++d) {
            eMorphDelta& delta = target.pDeltas[d];
            for (int16_t& v : delta.d) v = chunk.ReadS16();
            delta.nIndex = chunk.ReadU16();
        }
    }
    return true;
}

// Reads one bucket: skinned lists, rigid lists and morph targets, each group led by a one-byte
// count. A false result leaves what was read so far in the record for FreePlatformData.
bool ReadBucket(cReadBlock& chunk, eDynamicMeshPCData& r, int b, cMemPool* pool, const char* meshName) {
    r.nSkinLists[b] = chunk.ReadU8();
    // A stored skinned list takes 20 bytes: 2 + 2 + 4 + 2 + 2, and 8 for the four bone-group
    // counts. A rigid list lacks those counts and takes 12.
    if (!CountFits(chunk, r.nSkinLists[b], 20, meshName)) return false;
    r.pSkinLists[b] = NewArray<eSkinTriList>(pool, r.nSkinLists[b]);
    if (r.nSkinLists[b] && !r.pSkinLists[b]) return false;
    for (int i = 0; i < r.nSkinLists[b]; ++i) ReadSkinList(chunk, r.pSkinLists[b][i]);
    r.nRigidLists[b] = chunk.ReadU8();
    if (!CountFits(chunk, r.nRigidLists[b], 12, meshName)) return false;
    r.pRigidLists[b] = NewArray<eRigidTriList>(pool, r.nRigidLists[b]);
    if (r.nRigidLists[b] && !r.pRigidLists[b]) return false;
    for (int i = 0; i < r.nRigidLists[b]; ++i) ReadRigidList(chunk, r.pRigidLists[b][i]);
    return ReadMorphTargets(chunk, r, b, pool, meshName);
}

bool ReadSkinVerts(cReadBlock& chunk, eDynamicMeshPCData& r, cMemPool* pool, const char* meshName) {
    r.nSkinVerts = chunk.ReadInt();
    // Both arrays have one entry per vertex, so the test covers their sizes together. The file
    // holds all the skin vertices first and then all the texture coordinates.
    if (!CountFits(chunk, r.nSkinVerts, sizeof(eSkinVertex) + sizeof(eSkinTexCoord), meshName)) return false;
    if (r.nSkinVerts == 0) return true;
    r.pSkinVerts = NewArray<eSkinVertex>(pool, r.nSkinVerts);
    r.pSkinTexCoords = NewArray<eSkinTexCoord>(pool, r.nSkinVerts);
    if (!r.pSkinVerts || !r.pSkinTexCoords) return false;
    chunk.ReadRaw(int(r.nSkinVerts * int32_t(sizeof(eSkinVertex))), r.pSkinVerts);
    chunk.ReadRaw(int(r.nSkinVerts * int32_t(sizeof(eSkinTexCoord))), r.pSkinTexCoords);
    return true;
}

// The list's bone bytes below binds and its one-bone runs inside the one-bone group.
bool BonesFit(const eSkinVertex* verts, const eSkinTriList& list, int binds) {
    // The vertices lie in four groups, for one to four bones, with the group sizes in nBones. The
    // range must already be known to lie inside the array, since nothing here tests it.
    const eSkinVertex* v = verts + list.nFirstSkinVert;
    uint32_t left = list.nBones[0];
    while (left > 0) {
        const uint32_t run = v->GetRunLength();
        // One-bone vertices come in runs whose first vertex holds the length and the bone. With 5
        // in the group, runs of 3 and 2 take left from 5 to 2 to 0. A length of 0 would loop for
        // ever, and one above left would reach into the two-bone group.
        if (run == 0 || run > left || v->nBone0 >= binds) return false;
        v += run;
        left -= run;
    }
    for (int group = 1; group < 4; ++group)
        for (uint32_t i = 0; i < list.nBones[group]; ++i, ++v) {
            const uint8_t bones[4] = {v->nBone0, v->nBone1, v->nBone2, v->nBone3};
            // Group 1 has two bones to test, group 2 three and group 3 four; the bytes beyond
            // those are not looked at.
            for (int k = 0; k <= group; ++k)
                if (bones[k] >= binds) return false;
        }
    return true;
}

// Every list of a bucket draws against the vertices skinned for the first: its indices stay below
// both lists' counts.
bool SkinListFits(const eDynamicMeshPCData& r, const eSkinTriList& list, int binds, uint32_t drawn) {
    const uint32_t bones = uint32_t(list.nBones[0]) + list.nBones[1] + list.nBones[2] + list.nBones[3];
    // With 100 vertices in the bucket's first list and 120 in this one, indices must stay below
    // 100.
    const uint32_t limit = std::min<uint32_t>(list.nSkinVerts, drawn);
    // The order matters: the range test and the match between the group counts and the vertex
    // count come before BonesFit, which walks the vertices without bounds of its own.
    return uint64_t(list.nFirstSkinVert) + list.nSkinVerts <= uint64_t(std::max(r.nSkinVerts, 0)) &&
           bones == list.nSkinVerts &&
           RangeFits(r.pIndices, r.nIndices, list.nStartIndex, list.nCount, r.bStrips, limit) &&
           BonesFit(r.pSkinVerts, list, binds);
}

bool RigidListFits(const eDynamicMeshPCData& r, const eRigidTriList& list, int nodes) {
    // The node is tested as well as the vertices and indices, because a rigid list names the one
    // node it belongs to.
    return uint64_t(list.nBaseVertex) + list.nVerts <= uint64_t(std::max(r.nVerts, 0)) &&
           list.nNode < nodes &&
           RangeFits(r.pIndices, r.nIndices, list.nStartIndex, list.nCount, r.bStrips, list.nVerts);
}

// Lists that do not fit draw and skin nothing.
void CheckDynamicLists(eDynamicMeshPCData& r, int binds, int nodes, const char* meshName) {
    for (int b = 0; b < eDynamicMeshPCData::NUM_BUCKETS; ++b) {
        for (int i = 0; i < r.nSkinLists[b]; ++i) {
            eSkinTriList& list = r.pSkinLists[b][i];
            // The first list is measured against itself. If it is dropped its vertex count becomes
            // 0, so later lists of the bucket that have indices are dropped too.
            if (SkinListFits(r, list, binds, i ? r.pSkinLists[b][0].nSkinVerts : list.nSkinVerts)) continue;
            ReportDroppedList(meshName, "skinned", b, i);
            list.nSkinVerts = list.nCount = 0;
            // The group counts are cleared along with the vertex count, keeping their sum equal to
            // it.
            std::fill(list.nBones, list.nBones + 4, uint16_t(0));
        }
        for (int i = 0; i < r.nRigidLists[b]; ++i) {
            eRigidTriList& list = r.pRigidLists[b][i];
            if (RigidListFits(r, list, nodes)) continue;
            ReportDroppedList(meshName, "rigid", b, i);
            list.nVerts = list.nCount = 0;
            // The node may be the value that was out of range, so it is reset as well.
            list.nNode = 0;
        }
    }
}

}  // namespace

// Like the static form, returns true on every path, and a refused chunk leaves the mesh without
// drawing data.
bool eDynamicMesh::PlatformRead(cFile& file, cMemPool*) {
    FreePlatformData();
    const char* typeName = Type()->GetDisplayName();
    if (!ePlatformBlockFits(file, typeName, PLATFORM_VERSION)) return true;
    cReadBlock chunk(file, PLATFORM_VERSION, true);
    if (ePlatformBlockReadable(chunk, typeName, PLATFORM_VERSION) && chunk.ReadBool()) {
        m_pPlatform = NewRecord<eDynamicMeshPCData>(eVideo::GetVideoPool(this));
        if (m_pPlatform && !ReadPlatformData(chunk)) FreePlatformData();
    }
    chunk.End();
    // The channel count is the largest number of morph targets in any bucket: 2, 5 and 0 give 5.
    // Without drawing data it is 0.
    m_nMorphChannels = 0;
    if (m_pPlatform)
        for (uint8_t targets : m_pPlatform->nMorphTargets)
            m_nMorphChannels = std::max<int16_t>(m_nMorphChannels, targets);
    return true;
}

// Follows the order of PlatformWrite: the buckets, the skin vertices, the plain vertices, the
// indices and the closing fields. On false the caller frees what was read.
bool eDynamicMesh::ReadPlatformData(cReadBlock& chunk) {
    eDynamicMeshPCData& r = *m_pPlatform;
    cMemPool* pool = cMemPool::GetPool(m_pPlatform);
    const char* meshName = GetName();
    for (int b = 0; b < eDynamicMeshPCData::NUM_BUCKETS; ++b)
        if (!ReadBucket(chunk, r, b, pool, meshName)) return false;
    if (!ReadSkinVerts(chunk, r, pool, meshName)) return false;
    r.nVerts = chunk.ReadInt();
    if (!CountFits(chunk, r.nVerts, sizeof(ePackedVertex), meshName)) return false;
    if (!ReadVertexBlocks(chunk, r.nVerts, r.pPackedVerts, r.pFloatVerts, pool, meshName)) return false;
    if (!ReadIndices(chunk, r.nIndices, r.pIndices, pool, meshName)) return false;
    // Not used here beyond being kept, so that PlatformWrite can store the same value again.
    r.nUnused = chunk.ReadU32();
    r.bStrips = chunk.ReadBool();
    chunk.ReadName(r.name);
    // This one test also covers the earlier field reads, whose results were not checked one by
    // one.
    if (chunk.HasFailed()) return false;
    // Has to wait for bStrips, which follows the indices in the file and decides how many indices
    // a list spans. It also comes before the buffers are made.
    CheckDynamicLists(r, GetNumBindMatrices(), GetNumNodes(), meshName);
    CreateBuffers(r);
    return true;
}

#if !defined(KG_FINAL)
namespace {

// Field order and widths mirror ReadBucket and its helpers; a change on one side needs the same
// change on the other and a new chunk version.
void WriteBucket(cWriteBlock& chunk, const eDynamicMeshPCData& r, int b) {
    chunk.WriteU8(r.nSkinLists[b]);
    for (int i = 0; i < r.nSkinLists[b]; ++i) {
        const eSkinTriList& list = r.pSkinLists[b][i];
        chunk.WriteU16(list.nFirstSkinVert);
        chunk.WriteU16(list.nSkinVerts);
        chunk.WriteU32(list.nStartIndex);
        chunk.WriteU16(list.nCount);
        chunk.WriteU16(list.nNode);
        for (uint16_t n : list.nBones) chunk.WriteU16(n);
    }
    chunk.WriteU8(r.nRigidLists[b]);
    for (int i = 0; i < r.nRigidLists[b]; ++i) {
        const eRigidTriList& list = r.pRigidLists[b][i];
        chunk.WriteU16(list.nBaseVertex);
        chunk.WriteU16(list.nVerts);
        chunk.WriteU32(list.nStartIndex);
        chunk.WriteU16(list.nCount);
        chunk.WriteU16(list.nNode);
    }
    chunk.WriteU8(r.nMorphTargets[b]);
    for (int t = 0; t < r.nMorphTargets[b]; ++t) {
        const eMorphTarget& target = r.pMorphTargets[b][t];
        chunk.WriteInt(target.nDeltas);
        chunk.WriteFloat(target.fScale);
        for (int32_t d = 0; d < target.nDeltas; ++d) {
            for (int16_t v : target.pDeltas[d].d) chunk.WriteS16(v);
            chunk.WriteU16(target.pDeltas[d].nIndex);
        }
    }
}

}  // namespace

// Stores the flag and then, when there is drawing data, the fields in the order ReadPlatformData
// takes them. Positions are converted with the mesh's own scale, where static meshes use a fixed
// one.
void eDynamicMesh::PlatformWrite(cFile& file) const {
    cWriteBlock chunk(file, PLATFORM_VERSION);
    const eDynamicMeshPCData* r = m_pPlatform;
    chunk.WriteBool(r != nullptr);
    if (r) {
        for (int b = 0; b < eDynamicMeshPCData::NUM_BUCKETS; ++b) WriteBucket(chunk, *r, b);
        chunk.WriteInt(r->nSkinVerts);
        chunk.WriteRaw(int(r->nSkinVerts * int32_t(sizeof(eSkinVertex))), r->pSkinVerts);
        chunk.WriteRaw(int(r->nSkinVerts * int32_t(sizeof(eSkinTexCoord))), r->pSkinTexCoords);
        chunk.WriteInt(r->nVerts);
        WriteVertexBlocks(file, r->nVerts, r->pPackedVerts, r->pFloatVerts, m_fPositionScale);
        WriteIndices(chunk, r->nIndices, r->pIndices);
        chunk.WriteU32(r->nUnused);
        chunk.WriteBool(r->bStrips);
        chunk.WriteName(r->name);
    }
    chunk.End();
}
#endif

void eDynamicMesh::FreePlatformData() {
    if (!m_pPlatform) return;
    eDynamicMeshPCData& r = *m_pPlatform;
    ReleaseBuffer(r.pVertexBuffer);
    ReleaseBuffer(r.pIndexBuffer);
    // The deltas of each target are freed before the target array that holds their pointers.
    for (int b = 0; b < eDynamicMeshPCData::NUM_BUCKETS; ++b) {
        FreeArray(r.pSkinLists[b]);
        FreeArray(r.pRigidLists[b]);
        // A refused read may leave a count without its array.
        for (int t = 0; r.pMorphTargets[b] && t < r.nMorphTargets[b]; ++t)
            FreeArray(r.pMorphTargets[b][t].pDeltas);
        FreeArray(r.pMorphTargets[b]);
    }
    FreeArray(r.pSkinVerts);
    FreeArray(r.pSkinTexCoords);
    FreeArray(r.pPackedVerts);
    FreeArray(r.pFloatVerts);
    FreeArray(r.pIndices);
    FreeRecord(m_pPlatform);
}

// False also when there is no drawing data, so it can be asked before or after a load.
bool eDynamicMesh::HasSkinVerts() const { return m_pPlatform && m_pPlatform->nSkinVerts > 0; }
