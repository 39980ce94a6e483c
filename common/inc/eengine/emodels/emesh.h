#pragma once
// The shareable geometry resource that models are drawn from: the part every mesh has (material
// slot count, bounding radius, the quantisation scale of its vertex positions, the lighting it was
// baked for). Two kinds derive from it: eDynamicMesh (animated models) and eStaticMesh (room
// geometry). Meshes live in eMeshGroup groups and are shared by every model that references them.
//
// Type "eMesh", "Mesh", id 14, parent cObject, folder "Meshes", extension "msh", flags 1, never made
// by id. Record, version 5 (3 to 5 read): the cObject part, m_nMaterials (u32), m_fRadius,
// m_fPositionScale, m_fInvPositionScale (floats), m_bLit (bool, from version 4) and m_nLightId (i32,
// from version 5); what an older block lacks keeps its default.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"

class eMesh : public cObject {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST_VERSION = 3;
    static constexpr const char* TYPE_DIRECTORY = "Meshes";
    static constexpr const char* TYPE_EXTENSION = "msh";
    static constexpr uint32_t TYPE_FLAGS = 1;
    using TypeWithoutCreator = eMesh;

    static cType* Type();

    explicit eMesh(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    uint32_t GetNumMaterials() const { return m_nMaterials; }
    float GetRadius() const { return m_fRadius; }
    float GetPositionScale() const { return m_fPositionScale; }
    float GetInvPositionScale() const { return m_fInvPositionScale; }
    int32_t GetLightId() const { return m_nLightId; }
    bool IsLit() const { return m_bLit; }

    // Number of material slots (surfaces); material sets used with the mesh hold at least as many.
    uint32_t m_nMaterials = 0;
    // The lighting the mesh was baked for; -1 for none.
    int32_t m_nLightId = -1;
    // Bounding radius in model units.
    float m_fRadius = 0.0f;
    // Vertex positions are stored as signed 16-bit values of position times this scale.
    float m_fPositionScale = 0.0f;
    float m_fInvPositionScale = 0.0f;
    // The vertices carry baked lighting (vertex colours).
    bool m_bLit = false;

private:
    struct Record;
};

// The group of meshes: id 15, "MeshGroup".
cGROUP_CLASS(eMeshGroup, eMesh, 15);
