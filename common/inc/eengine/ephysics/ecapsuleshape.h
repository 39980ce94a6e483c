#pragma once
// A true capsule: the points within the radius of the segment along local z from -half-height to
// +half-height. Type "eCapsuleShape", "CapsuleShape", id 554. Its record is a version-1 block: the
// eShape block, then the radius and the half-height (not validated). Its ray, sweep and sphere
// tests are exact; its handlers, like the multisphere's, use a chain of spheres.

#include "eengine/ephysics/eshape.h"

class mCapsule;

class eCapsuleShape : public eShape {
public:
    // The record of eCapsuleShape.
    static cType* Type();

    // Radius 1, half-height 1.
    explicit eCapsuleShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the radius (r + h) and the step limit.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    float GetSphereRadius() const { return m_fSphereRadius; }
    float GetHalfHeight() const { return m_fHalfHeight; }
    // The dimensions, with the radius and step limit that follow from them.
    void Set(float radius, float halfHeight);

    bool IsSphereBased() const override { return true; }
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The capsule's own shared handlers, aimed at the capsule along world z about the position.
    eEmbedVolumeCollisionHandler* GetEmbedHandler(const mVector3& position) const override;
    eSweptVolumeCollisionHandler* GetSweptHandler(const mVector3& position) const override;
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    void ComputeInertia(float mass, mVector3& diagonal) const override;
    float GetVolume() const override;
    // That of its bounding box (r, r, r + h), the box's volume included.
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;
    // An edge across the axis for a direction perpendicular to it, else the point farthest against it.
    void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                           eCollisionSupport& feature) const override;
    void GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                         mVector3& point) const override;
    bool GetRadius(float& radius) const override;

    // What the multisphere shares: the mass split between the end sphere and the cylinder by their
    // volumes (0 when both are 0), the volume, and the extent of the end centres grown by r.
    static void CapsuleInertia(float radius, float halfHeight, float mass, mVector3& diagonal);
    static float CapsuleVolume(float radius, float halfHeight);
    static void CapsuleInterval(float radius, float halfHeight, const mVector3& axis,
                                const mMatrix4& transform, float& minimum, float& maximum);

private:
    struct Record;
    void SetRadiusFromDimensions();
    mCapsule GetCapsule() const;

    float m_fSphereRadius;
    float m_fHalfHeight;
};
