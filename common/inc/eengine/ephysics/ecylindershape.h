#pragma once
// A solid cylinder along local z. Type "eCylinderShape", "CylinderShape", id 555. Its record is a
// version-1 block: the eShape block, then the radius and the half-height. Pair collisions use its
// exact support point and features (circles for the caps); its ray, sweep, sphere and buoyancy
// answers come from a ten-sided prism that it builds on every read and owns. A cylinder that was
// never read has no prism: those answer false and volume 0.

#include "eengine/ephysics/eshape.h"

class eConvexHullShape;

class eCylinderShape : public eShape {
public:
    // The record of eCylinderShape.
    static cType* Type();

    // Radius 1, half-height 1, no prism.
    explicit eCylinderShape(cBase* owner = nullptr);
    ~eCylinderShape() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then a fresh prism in the pool given (or the cylinder's own), the radius
    // (its farthest vertex) and the step limit. A failed read keeps the prism it had.
    bool Read(cFile& file, cMemPool* pool) override;
    // The dimensions, with a prism of its own.
    void CopyFrom(const cBase* source) override;

    float GetCylinderRadius() const { return m_fCylinderRadius; }
    float GetHalfHeight() const { return m_fHalfHeight; }
    // The dimensions and a fresh prism in the cylinder's pool, as a read makes them.
    void Set(float radius, float halfHeight);
    const eConvexHullShape* GetHull() const { return m_pHull; }

    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;
    // The other shape's CollideWithShape.
    bool Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                 const mMatrix4& otherTransform, eCollisionResult& result) const override;

    // (m (3r^2 + (2h)^2) / 12, the same, m r^2 / 2).
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    // pi r^2 2h.
    float GetVolume() const override;
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;
    // The cap facing against the direction as a circle (id 1 for the cap at -h), an edge along the
    // side across the axis, else the rim point farthest against it.
    void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                           eCollisionSupport& feature) const override;
    void GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                         mVector3& point) const override;
    bool GetRadius(float& radius) const override;

private:
    struct Record;
    // A new prism for the dimensions in the pool, the old one deleted; the radius and step limit.
    void BuildHull(cMemPool* pool);

    float m_fCylinderRadius;
    float m_fHalfHeight;
    eConvexHullShape* m_pHull;
};
