#pragma once
// The geometry of static models placed in rooms: levels of detail, each with a tree of boxes over
// its surface batches, the platform part (vertex and index buffers, batch list) and an optional
// owned collision object (a mesh shape). Everything lives in the mesh's pool.
//
// Type "eStaticMesh", "Static Mesh", id 20, parent eMesh. Record, version 6 (4 to 6 read): the
// eMesh record; the levels: u32 count, then per level three u32 (first value, m_nBatches,
// m_nFirstBatch) and, from version 6, the nodes (u32 count, two u16 each) and boxes (u32 count, six
// floats each), in older versions one u32 count of (u16, u16, box) entries filling both; from
// version 5 the collision object as an owned-object record; then the platform part (a version-4
// block has nothing more that is read: the rest is skipped). Reading checks one box per node and
// children after their node inside the level; a failed read leaves the mesh empty.

#include <cstdint>

#include "ccore/carray.h"
#include "eengine/emodels/emesh.h"
#include "mmath/mbox.h"

class cReadBlock;
class eMeshShape;
struct eStaticMeshPCData;

struct eStaticMeshLodNode {
    static constexpr uint16_t CHILD_BITS = 0xE000;
    static constexpr uint16_t INDEX_MASK = 0x1FFF;
    static constexpr uint16_t NO_TRILIST = 0xFFFF;

    // The first batch of the run drawn at this node; NO_TRILIST for none.
    uint16_t nTriListStart = NO_TRILIST;
    // Bits 15, 14 and 13 each announce one child; the low 13 bits index the first; the announced
    // children follow one another from there.
    uint16_t m_nChildren = 0;

    int GetNumChildren() const;
    int GetFirstChild() const { return m_nChildren & INDEX_MASK; }
};

struct eStaticMeshLod {
    // Stored, not interpreted.
    uint32_t m_nFirst = 0;
    uint32_t m_nBatches = 0;
    // Index of the level's first batch in the platform part's batch list.
    uint32_t m_nFirstBatch = 0;
    // Node 0 is the root.
    cArray<eStaticMeshLodNode> m_nodes;
    // One per node.
    cArray<mBox> m_boxes;

    // True when there is one box per node and every node's children follow it inside the level.
    bool IsValid() const;
};

class eStaticMesh : public eMesh {
public:
    static constexpr uint32_t VERSION = 6;
    static constexpr uint32_t OLDEST_VERSION = 4;
    // The platform chunk's version and the oldest one read.
    static constexpr uint32_t PLATFORM_VERSION = 4;
    static constexpr uint32_t PLATFORM_OLDEST_VERSION = 2;
    // Position units per model unit of the drawing data.
    static constexpr float STATIC_POSITION_SCALE = 128.0f;

    static cType* Type();

    // Position scale 128; no levels, no collision object.
    explicit eStaticMesh(cBase* owner = nullptr);
    // Releases the platform part and the collision object, then the levels.
    ~eStaticMesh() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Everything but the platform part, which only a read makes; the collision object deeply.
    void CopyFrom(const cBase* source) override;

    int GetNumLods() const { return m_lods.GetSize(); }
    const eStaticMeshLod& GetLod(int i) const { return m_lods[i]; }
    eMeshShape* GetCollision() const { return m_pCollision; }
    // Takes the shape (made in the mesh's pool); the previous one is deleted.
    void SetCollision(eMeshShape* shape);
    const eStaticMeshPCData* GetPlatformData() const { return m_pPlatform; }

    // Platform part (pc): reads the chunk that follows the record's fields (a node whose run starts
    // past the lists loses its run, with an error); writes it, both vertex forms filled; frees it.
    bool PlatformRead(cFile& file, cMemPool* pool);
#if !defined(KG_FINAL)
    void PlatformWrite(cFile& file) const;
#endif
    void FreePlatformData();

    cArray<eStaticMeshLod> m_lods;

private:
    bool ReadLods(cReadBlock& block);
    bool ReadPlatformData(cReadBlock& chunk);
    void CheckNodeRuns();
    // Empties the mesh: levels, collision object and platform part.
    void Clear();

    eStaticMeshPCData* m_pPlatform = nullptr;
    eMeshShape* m_pCollision = nullptr;
};
