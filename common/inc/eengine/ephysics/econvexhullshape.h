#pragma once
// A convex polyhedron: its vertices, its faces as runs of vertex indices (wound counter-clockwise
// seen from outside), its edges, and the distinct face-normal and edge directions that the
// separating-axis routines test. Type "eConvexHullShape", "ConvexHullShape", id 558. All indices
// are bytes: at most 256 vertices, normals and edge directions.
//
// Record (version-1 block): the eShape block; the vertices, the normals and the edge directions,
// each as a u32 count and 3 floats per vector; the face indices as a u32 count and bytes; the face
// count (u32) and 4 bytes per face (first index, vertex count, normal index, flip flag); the edge
// count (u32) and 3 bytes per edge (two vertex indices, direction index). A record whose counts
// overrun its block, whose face runs do not follow each other to the index count, or whose
// indices name entries past their arrays fails to read and changes nothing.
//
// The hull lives in a memory pool: its arrays and tables come from the pool that holds it.

#include <cstddef>
#include <cstdint>

#include "ccore/carray.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/mvector3.h"

class eMassProperties;

class eConvexHullShape : public eShape {
public:
    static constexpr int MAX_ENTRIES = 256;  // vertices, normals and edge directions

    struct Face {
        uint8_t nFirst;   // position of the first vertex index in the face indices
        uint8_t nCount;   // vertex count
        uint8_t nNormal;  // into the normals
        uint8_t nFlip;    // 1: the outward normal is the negated entry
    };
    struct Edge {
        uint8_t nA, nB;      // vertex indices
        uint8_t nDirection;  // into the edge directions
    };

    // The record of eConvexHullShape.
    static cType* Type();

    // Empty: no vertices, faces or edges, no cached volume.
    explicit eConvexHullShape(cBase* owner = nullptr);
    ~eConvexHullShape() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only, every count and index checked; then the radius (the farthest vertex) and the
    // step limit. The cached volume is kept.
    bool Read(cFile& file, cMemPool* pool) override;
    // The arrays, counts and cached volume, with tables of its own.
    void CopyFrom(const cBase* source) override;

    // Builds a hull once: the vertices, the edges as vertex pairs (2 bytes each), the faces as
    // index runs with their sizes; the distinct edge directions and face normals are found here.
    // A hull outside a pool, one that already has tables, or data naming vertices it lacks asserts
    // and is left as it was.
    void SetData(int vertexCount, int edgeCount, int indexCount, int faceCount, const mVector3* vertices,
                 const uint8_t* edgePairs, const uint8_t* faceIndices, const uint8_t* faceSizes);
    // The ten-sided prism inscribed in a cylinder along z of the radius and half-height.
    void SetCylinder(float radius, float halfHeight);

    // The extent of the vertices along an axis in the hull's frame.
    void GetLocalInterval(const mVector3& axis, float& minimum, float& maximum) const;
    // The face, else the edge, else the vertex farthest against the direction, in the hull's frame.
    // A hull of more than eCollisionSupport::MAX_VERTS vertices gives the feature's own vertices only.
    void GetLocalSupportFeature(const mVector3& direction, eCollisionSupport& feature) const;
    int GetNormalCount() const { return m_normals.GetSize(); }
    int GetEdgeDirectionCount() const { return m_edgeDirections.GetSize(); }
    int GetVertexCount() const { return m_vertices.GetSize(); }
    const mVector3& GetVertex(int i) const { return m_vertices[i]; }
    const mVector3& GetNormal(int i) const { return m_normals[i]; }
    const mVector3& GetEdgeDirection(int i) const { return m_edgeDirections[i]; }
    int GetFaceCount() const { return m_nFaces; }
    const Face& GetFace(int i) const { return m_pFaces[i]; }
    int GetEdgeCount() const { return m_nEdges; }
    const Edge& GetEdge(int i) const { return m_pEdges[i]; }
    const uint8_t* GetFaceIndices() const { return m_faceIndices.GetData(); }
    // The outward unit normal of a face.
    void GetFaceNormal(int face, mVector3& normal) const;

    // One-sided: only faces seen from outside are hit.
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    // Every hit of every sphere on every face triangle, filed with its triangle.
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The deepest overlap only.
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    // The inertia diagonal about the hull's origin; caches the volume when none is cached.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    // Computed once and cached while non-zero.
    float GetVolume() const override;
    // The hull clipped by the plane; more than 255 faces answer volume 0 at the position.
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;
    void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                           eCollisionSupport& feature) const override;
    void GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                         mVector3& point) const override;

private:
    struct Staging;

    void ComputeMassProperties(float mass, eMassProperties& properties) const;
    void SetRadiusFromVertices();
    // A zero-filled table from the pool (the hull's own when null); null for 0 bytes or no room.
    void* AllocTable(cMemPool* pool, size_t bytes) const;
    void FreeTables();
    // Takes the checked staging data over.
    void Commit(const Staging& staging, Face* faces, Edge* edges);
    // The face's first triangle as a fan triangle i with its plane and the flag word.
    void GetFanTriangle(int face, int i, const mVector3& normal, uint32_t flags, mTriangle& out) const;

    cArray<mVector3> m_vertices;
    cArray<mVector3> m_normals;
    cArray<mVector3> m_edgeDirections;
    cArray<uint8_t> m_faceIndices;
    int m_nFaces;
    Face* m_pFaces;
    int m_nEdges;
    Edge* m_pEdges;
    mutable float m_fVolume;
};
