#pragma once
// The shadow mesh of a dynamic mesh, which shadow-volume extrusion walks: three flat blocks of
// fixed-width records (vertices, edges with their two faces, faces) with their counts. The
// vertices are the object vertices, then the one-weight skin vertices, then the two-weight skin
// vertices. In the first two groups vertices come in runs that share one node (object vertices) or
// bind matrix (skin vertices): the run length stands in the run's first vertex. The record and its
// blocks live in the mesh's pool, the vertex block 16-byte aligned.
//
// On file (inside the dynamic mesh's block): the six u32 counts, the vertices (object and
// one-weight: three floats, index byte, kept byte, u16 run length; two-weight: three floats and
// four bytes), the edges (i16, i16, u16, u16) and the faces (three i16), field by field.

#include <cstdint>

class cMemPool;
class cReadBlock;
class cWriteBlock;

// An object or one-weight skin vertex.
struct eMeshShadowVertex {
    float x, y, z;
    uint8_t nIndex;  // node (object vertices) or bind matrix (skin vertices)
    uint8_t nKept;   // stored, not interpreted
    uint16_t nRun;   // in a run's first vertex: how many vertices share nIndex
};
static_assert(sizeof(eMeshShadowVertex) == 16, "a 16-byte file record");

// A two-weight skin vertex: bind matrices A and B with weights 0-255 meaning 0-1.
struct eMeshShadowSkinVertex {
    float x, y, z;
    uint8_t nMatrixA, nMatrixB;
    uint8_t nWeightA, nWeightB;
};
static_assert(sizeof(eMeshShadowSkinVertex) == 16, "a 16-byte file record");

struct eMeshShadowEdge {
    int16_t nVerts[2];
    uint16_t nFaces[2];
};
static_assert(sizeof(eMeshShadowEdge) == 8, "an 8-byte file record");

struct eMeshShadowFace {
    int16_t nVerts[3];
};
static_assert(sizeof(eMeshShadowFace) == 6, "a 6-byte file record");

struct eMeshShadowData {
    uint32_t nObjectVerts;
    uint32_t nSkinVertsOneWeight;
    uint32_t nSkinVertsTwoWeight;
    uint32_t nEdges;
    uint32_t nFaces;
    // Kept and written back: the material index whose draw entries draw the shadow volume.
    uint32_t nMaterial;
    // nObjectVerts + nSkinVertsOneWeight records, then nSkinVertsTwoWeight two-weight records.
    eMeshShadowVertex* pVerts;
    eMeshShadowEdge* pEdges;
    eMeshShadowFace* pFaces;

    uint32_t GetNumVerts() const { return nObjectVerts + nSkinVertsOneWeight + nSkinVertsTwoWeight; }
    // The two-weight records, after the other vertices.
    eMeshShadowSkinVertex* GetTwoWeightVerts() const {
        return reinterpret_cast<eMeshShadowSkinVertex*>(pVerts + nObjectVerts + nSkinVertsOneWeight);
    }

    // A zero-filled record with blocks for the counts, in the pool; null when the pool has no room.
    static eMeshShadowData* Create(cMemPool* pool, const uint32_t counts[6]);
    // Frees the three blocks and the record; null does nothing.
    static void Free(eMeshShadowData* data);
    // A copy in the pool; null for null or when the pool has no room.
    static eMeshShadowData* Clone(const eMeshShadowData* data, cMemPool* pool);
    // Reads the counts and records; null, with the block failed, when the counts do not fit the
    // block's bytes or the pool has no room.
    static eMeshShadowData* Read(cReadBlock& block, cMemPool* pool);
    // True when every index is in range: run indices below nodes (object runs) or binds (skin runs
    // and two-weight indices), every run inside its group, edge and face indices inside their blocks.
    bool IsValid(int nodes, int binds) const;
#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
};
