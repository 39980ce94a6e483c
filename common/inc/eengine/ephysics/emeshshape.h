#pragma once
// The collision form of arbitrary triangle geometry: a static, concave shape without mass, always
// the second party of a collision. Type "eMeshShape", "MeshShape", id 556. Its triangles come in
// groups (mesh chunks) of at most 127 that share one surface and one box; the groups hang below a
// tree of boxes whose node 0 is the root. Every per-piece operation works on the one group that the
// collision info's nTriangle names, in the shape's own frame. Triangles are one-sided: the front is
// the side (v1 - v0) x (v2 - v0) points to.
//
// The record is block version 4 (versions 3 and 4 read): the eShape block, the surface count, the
// bounds, then the vertices, planes, triangles, boxes, nodes and groups as counted arrays. Every
// index is checked when read, so that the tree has no cycles and no run leaves its array; version-3
// triangles get their vertex order fixed up.

#include <cstdint>

#include "ccore/carray.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"
#include "mmath/mvector3.h"
#include "mmath/mvolume.h"

class eMeshShape : public eShape {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST_VERSION = 3;
    static constexpr int MAX_GROUP_TRIANGLES = 127;
    static constexpr uint16_t NODE_CHILD_BITS = 0xE000;
    static constexpr uint16_t NODE_INDEX_MASK = 0x1FFF;
    static constexpr uint8_t GROUP_LAST = 0x80;
    static constexpr uint8_t GROUP_COUNT_MASK = 0x7F;

    struct Triangle {
        uint16_t nVerts[3];
        uint16_t nPlane;
        uint16_t nFlags;  // bit i: edge i (vertex i to i + 1) enabled; bits 3-5 per corner
    };
    struct Node {
        uint16_t nWord;  // bits 15, 14, 13: first, second, third child; low 13 bits: child or group
        uint16_t nBox;
    };
    struct Group {
        uint8_t nCount;  // bits 0-6 the triangle count, bit 7 the last group of its leaf
        uint8_t nSurface;
        uint16_t nFirst;
        uint16_t nBox;
    };

    // The record of eMeshShape.
    static cType* Type();

    // Empty arrays, no surfaces, empty bounds.
    explicit eMeshShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 3 and 4; any index out of range, a run past its array or a child at or before its
    // node fails the read and leaves the shape as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The arrays a builder hands over, unchecked (Read checks what files hold).
    struct Data {
        const mVector3* pVertices;
        int nVertices;
        const mPlane* pPlanes;
        int nPlanes;
        const Triangle* pTriangles;
        int nTriangles;
        const mBox* pBoxes;
        int nBoxes;
        const Node* pNodes;
        int nNodes;
        const Group* pGroups;
        int nGroups;
        uint16_t nSurfaces;
        mBox bounds;
    };
    // One pending node of a walk of the tree with the containment it carries.
    struct PendingNode {
        int32_t nNode;
        mVolume containment;
    };
    // The world queries' pending list: one slot per node, sized with the nodes, so a walk of the
    // tree (each node reached once) never needs more. Queries do not nest, so one list serves.
    PendingNode* GetWalkList() const { return m_walkList.GetData(); }
    int GetWalkListSize() const { return m_walkList.GetSize(); }

    // Copies the arrays (the tools' and tests' builder); the radius follows from the root box.
    void SetData(const Data& data);

    uint16_t GetNumSurfaces() const { return m_nSurfaces; }
    const mBox& GetBounds() const { return m_bounds; }
    int GetNumGroups() const { return m_groups.GetSize(); }
    int GetNumTriangles() const { return m_triangles.GetSize(); }
    int GetNumNodes() const { return m_nodes.GetSize(); }
    int GetNumBoxes() const { return m_boxes.GetSize(); }
    // Group i, or null past the groups (indices come from pairs and queries).
    const Group* GetGroup(uint32_t i) const {
        return i < uint32_t(m_groups.GetSize()) ? &m_groups[int(i)] : nullptr;
    }
    const Triangle& GetTriangle(int i) const { return m_triangles[i]; }
    const Node& GetNode(int i) const { return m_nodes[i]; }
    const mBox& GetBox(int i) const { return m_boxes[i]; }
    const mPlane& GetPlane(int i) const { return m_planes[i]; }
    const mVector3& GetVertex(int i) const { return m_vertices[i]; }
    // The three vertices of triangle i.
    void GetTriangleVertices(int i, mVector3* out) const;

    bool IsSphereBased() const override { return false; }
    // The nearest front face of the group hit by the segment.
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    // The nearest hit of the sweep on the group's triangles.
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    // Every hit of every sphere on every triangle of the group, as CT_NORMAL.
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // Every overlap of every sphere with every triangle of the group, as CT_EMBEDDED.
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The root box under the transform, axis by axis.
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    // A mesh has no mass: zero inertia and volume.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    float GetVolume() const override;
    // The root box's extent along the axis.
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;

    // The part of a triangle extreme against the direction: the face when the normal is within
    // 0.00005 of it (edge flags bits 0-2), else an edge perpendicular to it (its flag), else the
    // vertex lowest along it.
    static void GetTriangleFeature(const mVector3* verts, const mVector3* edges, const mVector3& normal,
                                   int flags, const mVector3& direction, eCollisionSupport& feature);

private:
    struct Staging;
    // The root box's radius about the origin, the step limit and the query lists.
    void Finish();
    // The walk list and the ray indices, made from the nodes and triangles.
    void MakeQueryLists();

    cArray<mVector3> m_vertices;
    cArray<mPlane> m_planes;
    cArray<Triangle> m_triangles;
    cArray<mBox> m_boxes;
    cArray<Node> m_nodes;
    cArray<Group> m_groups;
    mutable cArray<PendingNode> m_walkList;
    // The triangles' vertex indices, three a triangle in triangle order, so that a group's ray test
    // runs the ray kernel straight over the vertices.
    cArray<uint16_t> m_rayIndices;
    uint16_t m_nSurfaces;
    mBox m_bounds;
};
