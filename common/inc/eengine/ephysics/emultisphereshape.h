#pragma once
// A character's movement shape: a capsule along local z (two hemispherical ends about +-half-height)
// whose mass, volume, bounds and projection are the capsule's, and whose ray, sweep and sphere
// tests use a chain of at most 4 equal spheres. Type "eMultiSphereShape", "MultiSphereShape",
// id 475. Its record is a version-1 block: the eShape block, then the radius and the half-height
// (not validated); reading builds the chain.

#include "eengine/ephysics/eshape.h"
#include "mmath/msphere.h"

class mVector3;

// The chain of spheres of the radius from a to b: (2r + |b - a|) / (1.2 r) of them, truncated and
// held to 2..maximum (a radius of 0 gives 2), spaced evenly from a to b.
void BuildSphereChain(const mVector3& a, const mVector3& b, float radius, int& count, mSphere* spheres,
                      int maximum);

class eMultiSphereShape : public eShape {
public:
    static constexpr int MAX_SPHERES = 4;

    // The record of eMultiSphereShape.
    static cType* Type();

    // Radius 1, half-height 1, no chain until read.
    explicit eMultiSphereShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the radius (r + h), the step limit and the chain.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    float GetSphereRadius() const { return m_fSphereRadius; }
    float GetHalfHeight() const { return m_fHalfHeight; }
    // The dimensions, with the radius, step limit and chain that follow from them.
    void Set(float radius, float halfHeight);
    int GetSphereCount() const { return m_nSpheres; }
    const mSphere& GetSphere(int i) const { return m_spheres[i & (MAX_SPHERES - 1)]; }

    bool IsSphereBased() const override { return true; }
    // The nearest hit over the chain; the distance stays 3.4028235e38 on a miss.
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    // Every hit of every given sphere on every chain sphere.
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The multisphere's own shared handlers, aimed at the capsule along world z about the position.
    eEmbedVolumeCollisionHandler* GetEmbedHandler(const mVector3& position) const override;
    eSweptVolumeCollisionHandler* GetSweptHandler(const mVector3& position) const override;
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    // As the capsule's.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    // pi r^2 2h + 4.1887903 r^3.
    float GetVolume() const override;
    // Its bounding box clipped by the plane, scaled to the shape's volume.
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;

private:
    struct Record;
    // Radius, step limit and chain from the dimensions.
    void Build();

    float m_fSphereRadius;
    float m_fHalfHeight;
    int m_nSpheres;
    mSphere m_spheres[MAX_SPHERES];
};
