#pragma once
// One rigid shape made of child shapes, each placed in the compound's frame by its local
// transform. Type "eCompoundShape", "CompoundShape", id 557. Its record is a version-1 block: the
// eShape block, then the children as an owned-object array. Reading accepts only shape classes
// and at most MAX_NESTING compounds inside each other; a record that fails leaves the compound as
// it was. The compound lives in a memory pool, where its children are made.

#include "ccore/cbasearray.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/mvector3.h"

class eBoxShape;

class eCompoundShape : public eShape {
public:
    // The submerged volume uses at most this many children, the sphere tests this many spheres.
    static constexpr int MAX_COLLIDERS = 256;
    static constexpr int MAX_SWEPT_SPHERES = 4;
    static constexpr int MAX_NESTING = 16;

    // The record of eCompoundShape.
    static cType* Type();

    // No children, an empty box.
    explicit eCompoundShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Version 1 only; then the radius, the box and the step limit.
    bool Read(cFile& file, cMemPool* pool) override;
    // The common part, clones of the children, the box.
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    int GetChildCount() const { return m_children.GetSize(); }
    const eShape* GetChild(int i) const { return m_children.GetAt(i); }
    // Takes the child over; call Update when the children are in place.
    void AddChild(eShape* child) { m_children.Add(child); }
    // The radius, box and step limit from the children, as a read computes them.
    void Update();
    const mVector3& GetBoxCentre() const { return m_boxCentre; }
    const mVector3& GetBoxHalfExtents() const { return m_boxHalfExtents; }
    // The compound's box as a box shape and its transform under the compound's transform.
    void GetBoundingBox(const mMatrix4& transform, eBoxShape& box, mMatrix4& boxTransform) const;

    // The nearest hit over the children, in the compound's frame.
    bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point, mVector3& normal,
                 float& distance) const override;
    bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                   mVector3& point, mVector3& normal, float& distance) const override;
    // Each child with the spheres in its frame and the collector placed on it; the collector's
    // transform is put back. At most MAX_SWEPT_SPHERES spheres are used.
    bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                      eContactCollector& collector) const override;
    // The children's boxes merged.
    void ComputeAABB(mBox& out, const mMatrix4& transform) const override;

    eSHAPE_COLLIDE_OVERRIDES;

    // The children's inertias for their volume's share of the mass, turned into the compound's frame
    // (magnitudes), each with m_i times its position squared per axis.
    void ComputeInertia(float mass, mVector3& diagonal) const override;
    // The children's volumes summed.
    float GetVolume() const override;
    // The children's submerged parts (the first MAX_COLLIDERS), volumes summed and centres weighted.
    void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                            float& volume, mVector3& centre) const override;
    // The box's interval.
    void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                               float& maximum) const override;

private:
    struct Record;
    // The children of another compound moved into this one, which deletes its own.
    void TakeChildren(eCompoundShape& from);

    cBaseArray<eShape> m_children;
    mVector3 m_boxCentre;
    mVector3 m_boxHalfExtents;
};
