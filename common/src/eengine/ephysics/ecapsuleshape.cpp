/*
 * Implements a capsule along its local z axis: a segment reaching m_fHalfHeight to either side of
 * the origin, surrounded by m_fSphereRadius. Ray and sphere queries run in the capsule's own space
 * against what GetCapsule builds, while projections and support features use the position and
 * third row of a transform. For shape against shape, Collide calls the other shape's
 * CollideWithCapsule, and the CollideWith methods here are the receiving end, with the capsule as
 * second shape. The derived m_fRadius has to follow the two dimensions, which both Set and reading
 * a record see to.
 */
#include "eengine/ephysics/ecapsuleshape.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/eembedmultispherecollisionhandler.h"
#include "eengine/ephysics/esweptmultispherecollisionhandler.h"
#include "mmath/mbox.h"
#include "mmath/mcapsule.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"

namespace {

constexpr float PI = 3.1415927f;
constexpr float UNIT_SPHERE_VOLUME = 4.1887903f;
// Limit on the dot product of direction and axis below which the two count as perpendicular. For
// unit vectors it is about 0.003 degrees off a right angle.
constexpr float PERPENDICULAR = 0.00005f;

}  // namespace

// Just the two dimensions are stored. After a read, the derived values are computed in the same
// order as in Set: first the radius, then the step limit.
cCLASS(eCapsuleShape, "CapsuleShape", 554,
       cRecord<eCapsuleShape, eShape, eShape::VERSION, eShape::VERSION,
               cField<&eCapsuleShape::m_fSphereRadius>, cField<&eCapsuleShape::m_fHalfHeight>,
               cOnRead<&eCapsuleShape::SetRadiusFromDimensions>, cOnRead<&eShape::ComputeStepLimit>>);

eCapsuleShape::eCapsuleShape(cBase* owner) : eShape(owner), m_fSphereRadius(1.0f), m_fHalfHeight(1.0f) {}

void eCapsuleShape::Set(float radius, float halfHeight) {
    m_fSphereRadius = radius;
    m_fHalfHeight = halfHeight;
    SetRadiusFromDimensions();
    ComputeStepLimit();
}

// Distance from the origin to the tip of a cap, so a sphere of this radius encloses the capsule at
// any rotation. Sphere radius 0.5 and half height 1 give 1.5.
void eCapsuleShape::SetRadiusFromDimensions() { m_fRadius = m_fSphereRadius + m_fHalfHeight; }

mCapsule eCapsuleShape::GetCapsule() const {
    // The half height leaves out the caps: with radius 0.5 and half height 1 the segment is 2 long
    // and the whole capsule 3.
    return mCapsule(mVector3(0.0f, 0.0f, -m_fHalfHeight), mVector3(0.0f, 0.0f, m_fHalfHeight),
                    m_fSphereRadius);
}

bool eCapsuleShape::RayTest(const mSegment& segment, const eCollisionInfo&, mVector3& point, mVector3& normal,
                            float& distance) const {
    // No transform is applied, so the segment must already be in the capsule's space. The three
    // outputs are written on a hit and left alone on a miss.
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    mRayHit hit;
    bool inside;
    mVector3 closest;
    if (!RayCapsule(ray, GetCapsule(), hit, inside, closest, false)) return false;
    point = hit.m_position;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

bool eCapsuleShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo&,
                              mVector3& point, mVector3& normal, float& distance) const {
    mSweepHit hit;
    // Same contract as RayTest: sphere and segment in local space, outputs set on a hit alone.
    if (!SweepSphereCapsule(sphere, segment, GetCapsule(), hit)) return false;
    point = hit.m_point;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

bool eCapsuleShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                 const eCollisionInfo& info, eContactCollector& collector) const {
    const mCapsule capsule = GetCapsule();
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mSweepHit hit;
        // Sphere i moves along segment i, so both arrays need count entries. A miss skips that
        // sphere but not the ones after it, and each hit adds its own contact.
        if (!SweepSphereCapsule(spheres[i], segments[i], capsule, hit)) continue;
        AddHit(collector, eContactCollector::CT_NORMAL, info, hit.m_point, hit.m_normal, hit.m_fT);
        any = true;
    }
    return any;
}

bool eCapsuleShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                 eContactCollector& collector) const {
    const mCapsule capsule = GetCapsule();
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mSweepHit hit;
        // The counterpart of SweepSpheres for spheres at rest: it tests for overlap as they stand,
        // and its contacts are marked as embedded.
        if (!OverlapSphereCapsule(spheres[i], capsule, hit)) continue;
        AddHit(collector, eContactCollector::CT_EMBEDDED, info, hit.m_point, hit.m_normal, hit.m_fT);
        any = true;
    }
    return any;
}

eEmbedVolumeCollisionHandler* eCapsuleShape::GetEmbedHandler(const mVector3& position) const {
    // One handler serves every capsule shape. The returned pointer stays owned by this function,
    // and the next call, even on another capsule, overwrites its contents, so use it before asking
    // again.
    static eEmbedMultiSphereCollisionHandler s_handler;
    s_handler.SetUprightCapsule(position, m_fHalfHeight, m_fSphereRadius);
    return &s_handler;
}

eSweptVolumeCollisionHandler* eCapsuleShape::GetSweptHandler(const mVector3& position) const {
    // Shared and overwritten in the same way as the embed handler, but a separate object, so one
    // of each can be in use together.
    static eSweptMultiSphereCollisionHandler s_handler;
    s_handler.SetUprightCapsule(position, m_fHalfHeight, m_fSphereRadius);
    return &s_handler;
}

void eCapsuleShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

// The capsule is B here: pairs that name it first are reversed.
bool eCapsuleShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub,
                                         const mMatrix4& own, const mMatrix4& otherTransform,
                                         eCollisionResult& result) const {
    // The collision function wants the capsule first, which is the opposite of the order the
    // caller asked for; Reversed turns the result back. The capsule is a single part, so its own
    // sub-index is ignored and just the other's is passed on.
    return Reversed(Collision_CapsuleHeightmap(*this, other, otherSub, own, otherTransform, result), result);
}

bool eCapsuleShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                    const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_CapsuleMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eCapsuleShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_CapsuleCompound(*this, other, own, otherTransform, result), result);
}

bool eCapsuleShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                          const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_CapsuleConvex(*this, other, own, otherTransform, result), result);
}

bool eCapsuleShape::CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                     const mMatrix4& own, const mMatrix4& otherTransform,
                                     eCollisionResult& result) const {
    return eShape::CollideWithShape(other, ownSub, otherSub, own, otherTransform, result);
}

bool eCapsuleShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    // These functions take the capsule second, which is already the caller's order, so the result
    // needs no reversal. The transforms must be swapped along with the shapes.
    return Collision_CapsuleCapsule(other, *this, otherTransform, own, result);
}

bool eCapsuleShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                           const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_MultiSphereCapsule(other, *this, otherTransform, own, result);
}

bool eCapsuleShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                      const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_SphereCapsule(other, *this, otherTransform, own, result);
}

bool eCapsuleShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                   const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxCapsule(other, *this, otherTransform, own, result);
}

bool eCapsuleShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                            const mMatrix4& otherTransform, eCollisionResult& result) const {
    // Second half of the dispatch: the other shape becomes the receiver, so sub-indices and
    // transforms trade places with it. Swapping just one of them would pair a shape with the wrong
    // placement.
    return other.CollideWithCapsule(*this, otherSub, ownSub, otherTransform, own, result);
}

// Static and fed with plain dimensions, so it needs no shape object. The result is a diagonal
// about the centre, with z as the capsule's axis.
void eCapsuleShape::CapsuleInertia(float radius, float halfHeight, float mass, mVector3& diagonal) {
    const float r2 = radius * radius, length = 2.0f * halfHeight;
    const float vs = UNIT_SPHERE_VOLUME * r2 * radius, vc = PI * r2 * length, total = vs + vc;
    // A zero radius makes both volumes zero, whatever the length. Returning here avoids dividing
    // zero by zero below.
    if (total == 0.0f) {
        diagonal = mVector3::Zero();
        return;
    }
    // Mass is shared out by volume between the two caps, which together make one sphere, and the
    // cylinder. With radius 1, half height 1 and mass 10, the volumes are 4.19 and 6.28, so the
    // caps get 4 and the cylinder 6.
    const float ms = mass * vs / total, mc = mass * vc / total;
    const float ends = 0.4f * ms * r2;
    const float across = ends + mc * (3.0f * r2 + length * length) * 0.083333336f;
    // About the axis the sphere gives 0.4 m r2 and the cylinder 0.5 m r2. The example above comes
    // to 1.6 + 3 = 4.6 for z.
    diagonal.Set(across, across, ends + 0.5f * mc * r2);
}

float eCapsuleShape::CapsuleVolume(float radius, float halfHeight) {
    // Cylinder plus one full sphere for the two caps: radius 1 and half height 1 give 6.28 + 4.19
    // = 10.47.
    return PI * radius * radius * (2.0f * halfHeight) + UNIT_SPHERE_VOLUME * radius * radius * radius;
}

void eCapsuleShape::CapsuleInterval(float radius, float halfHeight, const mVector3& axis,
                                    const mMatrix4& transform, float& minimum, float& maximum) {
    // Projects the centre, then the offset from it to a segment end. The axis must have unit
    // length, since the radius is added unscaled.
    const float c = transform.m_pos.Dot(axis), e = halfHeight * transform.m_rows[2].Dot(axis);
    const float e1 = c + e, e2 = c - e;
    // The offset is negative when the capsule's axis points against the given one, so the ends
    // have to be sorted. Centre 5, half height 2 and a dot product of -0.5 give ends 4 and 6;
    // radius 0.5 widens that to 3.5 and 6.5.
    minimum = (e1 < e2 ? e1 : e2) - radius;
    maximum = (e1 > e2 ? e1 : e2) + radius;
}

void eCapsuleShape::ComputeInertia(float mass, mVector3& diagonal) const {
    CapsuleInertia(m_fSphereRadius, m_fHalfHeight, mass, diagonal);
}

float eCapsuleShape::GetVolume() const { return CapsuleVolume(m_fSphereRadius, m_fHalfHeight); }

void eCapsuleShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                       const mMatrix4& transform, float& volume, mVector3& centre) const {
    eBoxShape box;
    // The box that just encloses the capsule stands in for it, so volume and centre are the box's.
    // With radius 0.5 and half height 1 that box holds 3, against about 2.09 from GetVolume.
    box.SetHalfExtents(mVector3(m_fSphereRadius, m_fSphereRadius, m_fSphereRadius + m_fHalfHeight));
    box.GetSubmergedVolume(surface, plane, transform, volume, centre);
}

void eCapsuleShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                          float& maximum) const {
    CapsuleInterval(m_fSphereRadius, m_fHalfHeight, axis, transform, minimum, maximum);
}

void eCapsuleShape::GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                                      eCollisionSupport& feature) const {
    const mVector3& axis = transform.m_rows[2];
    const float dz = direction.Dot(axis);
    mVector3 base;
    // The feature is taken on the side facing against the direction, unlike in GetSupportPoint.
    // The radius offset is the same for both segment ends, so it is applied once, before an end is
    // chosen.
    base.SetAddScaled(transform.m_pos, direction, -m_fSphereRadius);
    // With the direction square to the axis, both ends are equally far out and the capsule touches
    // along a line. Reporting an edge keeps the contact from jumping between the ends on tiny
    // changes of angle.
    if (mAbs(dz) <= PERPENDICULAR) {
        mVector3 ends[2];
        ends[0].SetAddScaled(base, axis, m_fHalfHeight);
        ends[1].SetAddScaled(base, axis, -m_fHalfHeight);
        feature.SetEdge(2, ends, 0, 1, -1);
        return;
    }
    mVector3 point;
    // For an upright capsule at the origin with radius 0.5 and half height 1, direction (0, 0, 1)
    // gives the point (0, 0, -1.5).
    point.SetAddScaled(base, axis, dz > 0.0f ? -m_fHalfHeight : m_fHalfHeight);
    feature.SetPoint(1, &point, 0);
}

void eCapsuleShape::GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                                    mVector3& point) const {
    const mVector3& axis = transform.m_rows[2];
    // Takes the farthest point along the direction: the same capsule and direction give (0, 0,
    // 1.5). On a tie, with a dot product of zero, the negative end is used. The direction must
    // have unit length for the radius step to reach the surface.
    point.SetAddScaled(transform.m_pos, axis, direction.Dot(axis) > 0.0f ? m_fHalfHeight : -m_fHalfHeight);
    point.AddScaled(direction, m_fSphereRadius);
}

bool eCapsuleShape::GetRadius(float& radius) const {
    // This is the radius of the caps and the cylinder, not the enclosing m_fRadius.
    radius = m_fSphereRadius;
    return true;
}
