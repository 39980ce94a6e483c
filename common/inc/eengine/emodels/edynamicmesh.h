#pragma once
// The geometry of animated models: besides the common mesh part, the node hierarchy (parents before
// children, node 0 the root), the bind matrices of the skinned vertices, the look-ats, the collider
// shapes hung on nodes, an optional shadow mesh and the platform part (vertex and index buffers).
// Everything lives in the mesh's pool and is owned by the mesh.
//
// Type "eDynamicMesh", "Dynamic Mesh", id 28, parent eMesh. Record, version 8 (6 to 8 read):
//   the eMesh record; m_nFirstSkinNode and the four further header values (five i16);
//   nodes: u32 count, then per node the parent (u32, all ones for -1), local matrix and name;
//   bind matrices: u32 count, then the matrices;
//   look-ats: u32 count, then per entry the name, node (u32), reference matrix and three vectors;
//   colliders: a cBaseArray record of shapes (version 6 holds an older list, read and dropped);
//   from version 8 a bool, and when true the shadow data (emeshshadowdata.h);
//   then the platform part (PlatformRead).
// Reading checks every index against what it names (parents before children, collider, look-at
// and skin nodes, shadow runs and edges) and every count against the block's bytes; a failed read
// leaves the mesh empty.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cname.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/emeshshadowdata.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class cReadBlock;
class cWriteBlock;
struct eDynamicMeshPCData;

struct eMeshNode {
    // -1 for the root; otherwise below the node's own index.
    int32_t m_nParent = -1;
    // Relative to the parent.
    mMatrix4 m_local = mMatrix4::Identity();
    cName m_name;
};

struct eMeshLookAt {
    cName m_name;
    // The node it turns.
    uint32_t m_nNode = 0;
    // The node's rest transform relative to its parent: the look-at's reference frame.
    mMatrix4 m_reference = mMatrix4::Identity();
    // Applied before the look-at rotation.
    mVector3 m_basis[3] = {mVector3::UnitX(), mVector3::UnitY(), mVector3::UnitZ()};
};

class eDynamicMesh : public eMesh {
public:
    static constexpr uint32_t VERSION = 8;
    static constexpr uint32_t OLDEST_VERSION = 6;
    // The platform chunk's version.
    static constexpr uint32_t PLATFORM_VERSION = 6;

    static cType* Type();

    // Position scale 1024; no nodes, no shadow data.
    explicit eDynamicMesh(cBase* owner = nullptr);
    // Frees the shadow data and platform part, then the colliders and arrays.
    ~eDynamicMesh() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Everything but the platform part, which only a read makes; colliders and shadow data deeply.
    void CopyFrom(const cBase* source) override;

    // The first node at or after start named name; -1 for an empty name or none.
    int FindNode(const cName& name, int start) const;
    // The first collider named name; -1 for an empty name or none.
    int FindCollider(const cName& name) const;
    // The product of the local matrices from node up to, not including, its ancestor parent (the
    // node's first). True when parent was met; false when the walk reached the root (out then holds
    // the transform to the root's parent space). Asserts node > parent and both below the node count;
    // outside that, false with the identity.
    bool GetRelativeTransform(int node, int parent, mMatrix4& out) const;
    // Frees the shadow blocks and record, then the platform part.
    void FreeShadowData();

    int GetNumNodes() const { return nodes.GetSize(); }
    const eMeshNode& GetNode(int i) const { return nodes[i]; }
    int GetNumBindMatrices() const { return m_bindMatrices.GetSize(); }
    const mMatrix4* GetBindMatrices() const {
        return m_bindMatrices.GetSize() ? &m_bindMatrices[0] : nullptr;
    }
    int GetNumLookAts() const { return m_lookAts.GetSize(); }
    const eMeshLookAt& GetLookAt(int i) const { return m_lookAts[i]; }
    int GetNumColliders() const { return m_colliders.GetSize(); }
    eShape* GetCollider(int i) const { return m_colliders.GetAt(i); }
    int16_t GetFirstSkinNode() const { return m_nFirstSkinNode; }
    int16_t GetMorphChannels() const { return m_nMorphChannels; }
    // Until the platform reader sets it: the mesh builder and tests.
    void SetMorphChannels(int16_t channels) { m_nMorphChannels = channels; }
    const eMeshShadowData* GetShadowData() const { return m_pShadow; }
    // Takes the record (made in the mesh's pool); the previous one is freed.
    void SetShadowData(eMeshShadowData* data);
    const eDynamicMeshPCData* GetPlatformData() const { return m_pPlatform; }

    // Platform part (pc): reads the chunk that ends the record and sets the morph channels to the
    // largest bucket's target count; writes it, both vertex forms filled; frees it.
    bool PlatformRead(cFile& file, cMemPool* pool);
#if !defined(KG_FINAL)
    void PlatformWrite(cFile& file) const;
#endif
    void FreePlatformData();
    // True when the platform part holds skin vertices.
    bool HasSkinVerts() const;

    int16_t m_nFirstSkinNode = 0;
    // Stored, copied and written back unchanged.
    int16_t m_nHeader[4] = {0, 0, 0, 0};
    int16_t m_nMorphChannels = 0;
    cArray<eMeshNode> nodes;
    cArray<mMatrix4> m_bindMatrices;
    cArray<eMeshLookAt> m_lookAts;
    cBaseArray<eShape> m_colliders;

private:
    bool ReadBody(cReadBlock& block, cMemPool* pool);
    bool ReadNodes(cReadBlock& block);
    bool ReadLookAts(cReadBlock& block);
    bool ReadShadow(cReadBlock& block, cMemPool* pool);
    bool ReadPlatformData(cReadBlock& chunk);
    bool IsValid() const;
    // Empties the mesh: arrays, colliders, shadow data and platform part.
    void Clear();

    eDynamicMeshPCData* m_pPlatform = nullptr;
    eMeshShadowData* m_pShadow = nullptr;
};
