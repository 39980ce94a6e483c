#pragma once
// A ball of the shape's radius about its origin. Type "eSphereShape", "SphereShape", id 552. Its
// record is a version-1 block: the eShape block, then the radius (not validated). A sphere is a
// movement shape: it hands out the one shared embed and swept sphere handler, re-aimed per call.

#include "eengine/ephysics/eshape.h"

class eSphereShape : public eShape {
public:
    // The record of eSphereShape.
    static cType* Type();

    // Radius -1.0 until read or set.
    explicit eSphereShape(cBase* owner = nullptr) : eShape(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the step limit (0.98 x radius).
    bool Read(cFile& file, cMemPool* pool) override;
    // The common copy from another sphere; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    void SetRadius(float radius) { m_fRadius = radius; }

    bool IsSphereBased() const override { return true; }
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The shared handlers, both spheres set to (position, radius).
    eEmbedVolumeCollisionHandler* GetEmbedHandler(const mVector3& position) const override;
    eSweptVolumeCollisionHandler* GetSweptHandler(const mVector3& position) const override;
    // The position +- radius on every axis.
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    bool CollideWithHeightmap(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                              const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithMesh(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                         const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithCompound(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                             const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithConvexHull(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                               const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                          const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithCapsule(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                            const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithMultiSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                                const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                           const mMatrix4& otherTransform, eCollisionResult& result) const override;
    bool CollideWithBox(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                        const mMatrix4& otherTransform, eCollisionResult& result) const override;
    // The other shape's CollideWithSphere.
    bool Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                 const mMatrix4& otherTransform, eCollisionResult& result) const override;

    // 0.4 m r^2 on every axis.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    // 4.1887903 r^3.
    float GetVolume() const override;
    // Nothing above the plane; all of it below (the extra area grows by pi r^2); else the cap below
    // the plane, its centroid moved along world z, and the circular segment of the silhouette.
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;
    // The point feature at position - r d (the direction is not normalized).
    void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                           eCollisionSupport& feature) const override;
    // position + r d.
    void GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                         mVector3& point) const override;
    bool GetRadius(float& radius) const override;

private:
    struct Record;
};
