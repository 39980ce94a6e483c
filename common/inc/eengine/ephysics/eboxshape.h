#pragma once
// An oriented box about the shape's origin, given by its half extents. Type "eBoxShape",
// "BoxShape", id 553. Its record is a version-1 block: the eShape block, then the half extents
// (not validated). The compound builds one from its bounds for its pair routines and projection.
//
// Support features number the corners by their signs on the local axes: 0 +++, 1 -++, 2 -+-,
// 3 ++-, 4 +-+, 5 --+, 6 ---, 7 +--; the faces 0 +x (4 0 3 7), 1 -x (1 5 6 2), 2 +y (0 1 2 3),
// 3 -y (7 6 5 4), 4 +z (5 1 0 4), 5 -z (6 7 3 2).

#include "eengine/ephysics/eshape.h"
#include "mmath/mscalar.h"
#include "mmath/mvector3.h"

class eBoxShape : public eShape {
public:
    // The record of eBoxShape.
    static cType* Type();

    // Zero half extents, radius -1.0 until read or set.
    explicit eBoxShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the radius (the half extents' length) and the step limit.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    const mVector3& GetHalfExtents() const { return m_halfExtents; }
    // The half extents, with the radius and the step limit that follow from them.
    void SetHalfExtents(const mVector3& halfExtents);

    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    // The first sphere that hits is filed and ends the test.
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The first sphere that overlaps is filed and ends the test.
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    // (m/3 (hy^2 + hz^2), m/3 (hx^2 + hz^2), m/3 (hx^2 + hy^2)).
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    float GetVolume() const override;
    // The box clipped by the plane in its own frame.
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;
    // The face, else the edge, else the corner farthest against the direction, over all 8 corners.
    void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                           eCollisionSupport& feature) const override;
    void GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                         mVector3& point) const override;

    // The submerged part of a box of the half extents whose extent along the plane normal is
    // [lo, hi]: nothing, all of it (its six faces filed), or the clipped part. The volume is the
    // box's own.
    static void SubmergeBox(const mVector3& halfExtents, float lo, float hi, eSubmergedSurface& surface,
                            const mPlane& plane, const mMatrix4& transform, float& volume, mVector3& centre);

private:
    struct Record;
    void SetRadiusFromExtents();
    // The eight corners under the transform, in the support features' numbering.
    void GetCorners(const mMatrix4& transform, mVector3* corners) const;

    mVector3 m_halfExtents;
};

// Inline so that the box pair routines, which know both shapes are boxes, skip the virtual call.
inline void eBoxShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                             float& maximum) const {
    const float c = transform.m_pos.Dot(axis);
    const float e = mAbs(transform.m_rows[0].Dot(axis)) * m_halfExtents.x +
                    mAbs(transform.m_rows[1].Dot(axis)) * m_halfExtents.y +
                    mAbs(transform.m_rows[2].Dot(axis)) * m_halfExtents.z;
    minimum = c - e;
    maximum = c + e;
}
