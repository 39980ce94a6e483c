#pragma once
// The base of every collision shape. Type "eShape", "Shape", id 551, never made by id. It holds
// what every shape has (name, surface index, node index, local transform, bounding radius, per-step
// travel limit) and reads and writes that common record (a version-1 block: the cBase part, the
// name, the two indices and the transform as 12 floats). The geometric operations take the shape's
// pose as a transform; the ray, sweep and sphere tests work in the shape's own frame.
//
// Collide is the narrow phase's double dispatch: A.Collide(B, subA, subB, tA, tB) calls B's typed
// operation for A's kind with B's view of the arguments (A, subB, subA, tB, tA), which calls the pair
// routine of the two kinds and reverses the result when B went first, so that every normal points
// from A to B. The typed operations here answer for the generic kinds (cylinder, triangle).

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cname.h"
#include "mmath/mmatrix4.h"

struct eCollisionInfo;
class eCollisionResult;
class eCollisionSupport;
class eContactCollector;
class eEmbedVolumeCollisionHandler;
class eSubmergedSurface;
class eSweptVolumeCollisionHandler;
class mBox;
class mPlane;
class mSegment;
class mSphere;
class mTriangle;
class mVector3;

// The typed collide operations and Collide, as a kind overrides them all.
#define eSHAPE_COLLIDE_OVERRIDES                                                                             \
    bool CollideWithHeightmap(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,  \
                              const mMatrix4& otherTransform, eCollisionResult& result) const override;      \
    bool CollideWithMesh(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,       \
                         const mMatrix4& otherTransform, eCollisionResult& result) const override;           \
    bool CollideWithCompound(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,   \
                             const mMatrix4& otherTransform, eCollisionResult& result) const override;       \
    bool CollideWithConvexHull(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own, \
                               const mMatrix4& otherTransform, eCollisionResult& result) const override;     \
    bool CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,      \
                          const mMatrix4& otherTransform, eCollisionResult& result) const override;          \
    bool CollideWithCapsule(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,    \
                            const mMatrix4& otherTransform, eCollisionResult& result) const override;        \
    bool CollideWithMultiSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub,                     \
                                const mMatrix4& own, const mMatrix4& otherTransform,                         \
                                eCollisionResult& result) const override;                                    \
    bool CollideWithSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,     \
                           const mMatrix4& otherTransform, eCollisionResult& result) const override;         \
    bool CollideWithBox(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,        \
                        const mMatrix4& otherTransform, eCollisionResult& result) const override;            \
    bool Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,               \
                 const mMatrix4& otherTransform, eCollisionResult& result) const override

class eShape : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    // The record of eShape.
    static cType* Type();

    // Empty name, indices 0, the identity transform, radius -1.0; the step limit is 0 until a read
    // computes it.
    explicit eShape(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // The common record.
    void Write(cFile& file) const override;
#endif
    // Version 1 only; another version reports "Read failed for object of type: [%s]. FileVersion:
    // [%i/%i]", skips the block and fails, the shape keeping its values.
    bool Read(cFile& file, cMemPool* pool) override;

    // True for the sphere, multisphere and capsule (and the triangle).
    virtual bool IsSphereBased() const;
    // The first hit of the segment (in the shape's frame): point, normal and distance along it.
    virtual bool RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point,
                         mVector3& normal, float& distance) const = 0;
    // The first hit of the sphere moving along the segment (in the shape's frame).
    virtual bool SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                           mVector3& point, mVector3& normal, float& distance) const = 0;
    // Each sphere moving along its segment; hits go to the collector as CT_NORMAL. True on any hit.
    virtual bool SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                              const eCollisionInfo& info, eContactCollector& collector) const = 0;
    // Each sphere that overlaps the shape goes to the collector as CT_EMBEDDED. True on any.
    virtual bool EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                              eContactCollector& collector) const = 0;
    // The shape's one shared handler, placed at the position; null for a shape that cannot move a
    // character.
    virtual eEmbedVolumeCollisionHandler* GetEmbedHandler(const mVector3& position) const;
    virtual eSweptVolumeCollisionHandler* GetSweptHandler(const mVector3& position) const;
    // The shape's box under the transform.
    virtual void ComputeAABB(mBox& out, const mMatrix4& transform) const = 0;

    // The typed collide operations: this shape is B, other is A of the operation's kind; own is
    // this shape's sub-index and transform. Here: Collision_ShapeShape(this, other) for a box,
    // sphere, capsule, hull or generic A; the generic-first routine, reversed, for a multisphere,
    // compound, mesh or heightmap A.
    virtual bool CollideWithHeightmap(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                      const mMatrix4& own, const mMatrix4& otherTransform,
                                      eCollisionResult& result) const;
    virtual bool CollideWithMesh(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                                 const mMatrix4& otherTransform, eCollisionResult& result) const;
    virtual bool CollideWithCompound(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                     const mMatrix4& own, const mMatrix4& otherTransform,
                                     eCollisionResult& result) const;
    virtual bool CollideWithConvexHull(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                       const mMatrix4& own, const mMatrix4& otherTransform,
                                       eCollisionResult& result) const;
    virtual bool CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                  const mMatrix4& own, const mMatrix4& otherTransform,
                                  eCollisionResult& result) const;
    virtual bool CollideWithCapsule(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                    const mMatrix4& own, const mMatrix4& otherTransform,
                                    eCollisionResult& result) const;
    virtual bool CollideWithMultiSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                        const mMatrix4& own, const mMatrix4& otherTransform,
                                        eCollisionResult& result) const;
    virtual bool CollideWithSphere(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                   const mMatrix4& own, const mMatrix4& otherTransform,
                                   eCollisionResult& result) const;
    virtual bool CollideWithBox(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                                const mMatrix4& otherTransform, eCollisionResult& result) const;
    // The narrow-phase entry on A: B's typed operation for this kind, normals from A to B.
    virtual bool Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                         const mMatrix4& otherTransform, eCollisionResult& result) const = 0;

    // The diagonal of the inertia tensor for the mass.
    virtual void ComputeInertia(float mass, mVector3& diagonal) const = 0;
    virtual float GetVolume() const = 0;
    // The volume below the fluid plane (n . x < d) and its centre; here volume 0, the centre and the
    // surface untouched.
    virtual void GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                    const mMatrix4& transform, float& volume, mVector3& centre) const;
    // The shape's extent along the axis under the transform; here both 0.
    virtual void GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                       float& maximum) const;
    // The extreme feature along the unit direction; here it asserts "never called", the feature untouched.
    virtual void GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                                   eCollisionSupport& feature) const;
    // The extreme point along the unit direction; here the zero vector.
    virtual void GetSupportPoint(const mVector3& direction, const mMatrix4& transform, mVector3& point) const;
    // The radius of a round kind; here 0 and false.
    virtual bool GetRadius(float& radius) const;

    // The box of the projection intervals on the three world axes.
    void ComputeAABBFromIntervals(mBox& out, const mMatrix4& transform) const;

    // Step limit = 0.49 x the smallest edge of the box under the identity transform.
    void ComputeStepLimit();
    // The common part of every kind's CopyFrom: name, indices, transform, radius and step limit.
    void CopyCommon(const eShape& other);

    const cName& GetShapeName() const { return m_name; }
    void SetShapeName(const char* name) { m_name = cName(name); }
    uint32_t GetSurfaceIndex() const { return m_nSurface; }
    void SetSurfaceIndex(uint32_t index) { m_nSurface = index; }
    uint32_t GetNodeIndex() const { return m_nNode; }
    void SetNodeIndex(uint32_t index) { m_nNode = index; }
    const mMatrix4& GetLocalTransform() const { return m_localTransform; }
    void SetLocalTransform(const mMatrix4& transform) { m_localTransform = transform; }
    // The enclosing radius about the origin (-1.0 until read or set).
    float GetBoundingRadius() const { return m_fRadius; }
    float GetStepLimit() const { return m_fStepLimit; }

protected:
    // The result of a routine that took the shapes in the other order: reversed, and touching.
    static bool Reversed(bool touching, eCollisionResult& result);
    // Files a hit labelled with the info's geom, sub-index, the geom's owner and surface.
    static void AddHit(eContactCollector& collector, int type, const eCollisionInfo& info,
                       const mVector3& point, const mVector3& normal, float distance);
    // The same with the triangle that was hit and where on it.
    static void AddTriangleHit(eContactCollector& collector, int type, const eCollisionInfo& info,
                               const mVector3& point, const mVector3& normal, float distance, int trianglePos,
                               const mTriangle& triangle);

    cName m_name;
    uint32_t m_nSurface;
    uint32_t m_nNode;
    mMatrix4 m_localTransform;
    float m_fRadius;
    float m_fStepLimit;

private:
    struct Record;
};
