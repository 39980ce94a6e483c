#pragma once
// The drawing data of meshes: the vertex forms of both drawing paths, the draw ranges, the records
// that the platform chunk of a static or a dynamic mesh fills, and the counted indexed draw through
// which models and heightmaps draw. The records and their arrays live in the video pool of the pool
// that loaded the mesh; the vertex and index buffers are managed and survive a device reset.
//
// Static chunk, version 4 (2 to 4 read): has-data bool; then bStrips (bool), nTriLists (u32) and
// that many 14-byte lists (u32 base vertex with the run flag in bit 31, u32 start index, u16 vertex
// count, u16 count, u16 material), nVerts (u32), a version-1 block of nVerts packed vertices, a
// version-1 block of nVerts float vertices, nIndices (u32) and the u16 indices; a version-3 chunk
// may hold more, which is skipped.
//
// Dynamic chunk, version 6 only: has-data bool; then per bucket (32) a u8 count of skinned lists
// (20 bytes each), a u8 count of rigid lists (12 bytes each) and a u8 count of morph targets (u32
// delta count, float scale, 8-byte deltas); nSkinVerts (u32) with the skin vertices and their
// texture coordinates; nVerts (u32) and the two vertex blocks as above; nIndices (u32) and the
// indices; nUnused (u32); bStrips (bool); the name.
//
// Reading checks every count against the bytes left and every list against the vertex and index
// counts (and, for skinned lists, the bone groups, runs and bone bytes against the palette); a list
// that does not fit is dropped with a report naming the mesh.

#include <cstdint>

#include "ccore/cname.h"
#include "mmath/mvector3.h"

struct IDirect3DIndexBuffer9;
struct IDirect3DVertexBuffer9;

// The shader path's vertex: position in position units, u and v times 1024 and the normal times
// 16384, all signed 16-bit.
struct ePackedVertex {
    int16_t x, y, z, u;
    int16_t nx, ny, nz, v;

    // Each value truncated toward zero and saturated to the 16-bit range; positionScale is the
    // number of position units in one model unit.
    void Pack(const mVector3& position, const mVector3& normal, float tu, float tv, float positionScale);
    // Truncated toward zero and saturated to -32768..32767 (NaN gives 0).
    static int16_t Saturate(float value) {
        if (!(value > -32768.0f)) return value != value ? 0 : -32768;
        if (value >= 32767.0f) return 32767;
        return int16_t(value);
    }
};
static_assert(sizeof(ePackedVertex) == 16, "the packed vertex is copied raw from the chunk");

// The fixed-function path's vertex (position, normal, one texture coordinate).
struct eFloatVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(eFloatVertex) == 32, "the float vertex is copied raw from the chunk");

// A skin vertex: position in position units, bones 0 to 3 into the palette, the normal times 64 and
// weights 0 to 2 times 255. A one-bone vertex that starts a run holds the run's length in bytes
// 12-15 in place of the weights.
struct eSkinVertex {
    int16_t x, y, z;
    uint8_t nBone0, nBone1;
    int8_t nx, ny, nz;
    uint8_t nBone2;
    uint8_t nWeights[3];
    uint8_t nBone3;

    // Bytes 12-15 as a little-endian count.
    uint32_t GetRunLength() const {
        return uint32_t(nWeights[0]) | uint32_t(nWeights[1]) << 8 | uint32_t(nWeights[2]) << 16 |
               uint32_t(nBone3) << 24;
    }
    void SetRunLength(uint32_t n) {
        nWeights[0] = uint8_t(n);
        nWeights[1] = uint8_t(n >> 8);
        nWeights[2] = uint8_t(n >> 16);
        nBone3 = uint8_t(n >> 24);
    }
};
static_assert(sizeof(eSkinVertex) == 16, "the skin vertex is copied raw from the chunk");

// A skin vertex's texture coordinate, each value times 1024.
struct eSkinTexCoord {
    int16_t u, v;
};
static_assert(sizeof(eSkinTexCoord) == 4, "texture coordinates are copied raw from the chunk");

struct eStaticMeshTriList {
    static constexpr uint32_t RUN_END = 0x80000000u;
    static constexpr uint32_t BASE_MASK = 0x7FFFFFFFu;
    // Bit 31 ends a node's run.
    uint32_t nBaseVertex;
    uint32_t nStartIndex;
    uint16_t nVerts;
    // Triangles of a list; indices of a strip.
    uint16_t nCount;
    // Into the template's material set.
    uint16_t nMaterial;
};

struct eSkinTriList {
    uint32_t nStartIndex;
    uint16_t nFirstSkinVert;
    uint16_t nSkinVerts;
    uint16_t nCount;
    uint16_t nNode;
    // One-, two-, three- and four-bone vertices, in that order.
    uint16_t nBones[4];
};

struct eRigidTriList {
    uint32_t nStartIndex;
    uint16_t nBaseVertex;
    uint16_t nVerts;
    uint16_t nCount;
    // The model node whose matrix places the list.
    uint16_t nNode;
};

struct eMorphDelta {
    int16_t d[3];
    // Relative to the list's first skin vertex.
    uint16_t nIndex;
};

struct eMorphTarget {
    int32_t nDeltas;
    // The delta unit in model units.
    float fScale;
    eMorphDelta* pDeltas;
};

struct eStaticMeshPCData {
    bool bStrips;
    int32_t nTriLists;
    eStaticMeshTriList* pTriLists;
    int32_t nVerts;
    ePackedVertex* pPackedVerts;  // shader path only
    eFloatVertex* pFloatVerts;    // fixed-function path only
    int32_t nIndices;
    uint16_t* pIndices;
    IDirect3DVertexBuffer9* pVertexBuffer;
    IDirect3DIndexBuffer9* pIndexBuffer;
};

struct eDynamicMeshPCData {
    static constexpr int NUM_BUCKETS = 32;
    // The morph copy's size: the largest skinned list that takes morphs.
    static constexpr int MAX_MORPH_VERTS = 3000;

    bool bStrips;
    uint8_t nSkinLists[NUM_BUCKETS];
    eSkinTriList* pSkinLists[NUM_BUCKETS];
    uint8_t nRigidLists[NUM_BUCKETS];
    eRigidTriList* pRigidLists[NUM_BUCKETS];
    uint8_t nMorphTargets[NUM_BUCKETS];
    eMorphTarget* pMorphTargets[NUM_BUCKETS];
    int32_t nSkinVerts;
    eSkinVertex* pSkinVerts;
    eSkinTexCoord* pSkinTexCoords;
    int32_t nVerts;
    ePackedVertex* pPackedVerts;
    eFloatVertex* pFloatVerts;
    int32_t nIndices;
    uint16_t* pIndices;
    IDirect3DVertexBuffer9* pVertexBuffer;
    IDirect3DIndexBuffer9* pIndexBuffer;
    uint32_t nUnused;
    cName name;
};

// Draws indexed triangles (type 4 a list, 5 a strip) and counts them as static or dynamic
// triangles and one draw call; the frame's draw-call count after it.
int DrawIndexedPrimitiveCounted(int type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t primitiveCount, bool isStatic);
// The primitive count of a range of count (triangles of a list, indices of a strip).
inline uint32_t ePrimitivesOf(bool strips, uint32_t count) {
    return strips ? (count > 2 ? count - 2 : 0) : count;
}
