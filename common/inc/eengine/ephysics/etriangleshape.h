#pragma once
// One triangle of a mesh or heightmap presented as a shape, so that the generic convex routine can
// collide a shape with it. Type "eTriangleShape", "TriangleShape", id 725. The pair routine that
// builds it sets its vertices (already placed: the support operations ignore their transform) and
// edge flags (bit i: edge i, from vertex i to vertex i + 1, may make edge contacts). Its record is
// the eShape block alone. It is never swept, embedded, weighed or floated, and never A of Collide:
// those slots assert "never called" and answer false or 0.

#include <cstdint>

#include "eengine/ephysics/eshape.h"
#include "mmath/mvector3.h"

class eTriangleShape : public eShape {
public:
    // The record of eTriangleShape.
    static cType* Type();

    // Vertices at the origin, no edge flags.
    explicit eTriangleShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; neither radius nor step limit is computed.
    bool Read(cFile& file, cMemPool* pool) override;
    // The common part, the vertices and the edge flags.
    void CopyFrom(const cBase* source) override;

    void SetVertices(const mVector3& a, const mVector3& b, const mVector3& c);
    void SetEdgeFlags(int flags) { m_nEdgeFlags = flags; }
    const mVector3& GetVertex(int i) const { return m_vertices[i % 3]; }
    int GetEdgeFlags() const { return m_nEdgeFlags; }

    bool IsSphereBased() const override { return false; }
    // Two-sided.
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The transformed vertices.
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;
    bool Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                 const mMatrix4& otherTransform, eCollisionResult& result) const override;

    // 0.4 m radius^2 with the shape's (unset) radius.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    float GetVolume() const override;
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;
    // The triangle when the direction is along its normal, an edge across it, else the vertex
    // farthest against it.
    void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                           eCollisionSupport& feature) const override;
    void GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                         mVector3& point) const override;

private:
    struct Record;

    mVector3 m_vertices[3];
    int m_nEdgeFlags;
};
