/*
 * Answers physics queries for a sphere centred on its local origin, with m_fRadius as its only
 * dimension. Ray, sweep and overlap tests take local-space input, while the projection, support
 * and buoyancy queries place the sphere by the translation of the given transform. Pair tests use
 * double dispatch: Collide hands the call to the other shape's CollideWithSphere, and the
 * CollideWith methods forward to free collision routines. The batch sweep and overlap tests report
 * through a collector, so one call can yield several contacts.
 */
#include "eengine/ephysics/esphereshape.h"

#include <cmath>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/eembedspherecollisionhandler.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "eengine/ephysics/esweptspherecollisionhandler.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"

namespace {

constexpr float PI = 3.1415927f;
// Equals 4/3 times pi, the volume at radius 1.
constexpr float UNIT_SPHERE_VOLUME = 4.1887903f;

}  // namespace

cCLASS_NOCOPY(eSphereShape, "SphereShape", 552,
              cRecord<eSphereShape, eShape, eShape::VERSION, eShape::VERSION,
                      cField<&eSphereShape::m_fRadius>, cOnRead<&eShape::ComputeStepLimit>>);

void eSphereShape::CopyFrom(const cBase* source) {
    const eSphereShape* other = DynamicCast<eSphereShape>(source);
    // A source that is not a sphere shape changes nothing, and neither does copying onto itself.
    if (other && other != this) CopyCommon(*other);
}

bool eSphereShape::RayTest(const mSegment& segment, const eCollisionInfo&, mVector3& point, mVector3& normal,
                           float& distance) const {
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    mRayHit hit;
    bool inside;
    // The sphere is tested at the origin, so the segment must already be in the shape's local
    // space. A miss returns before point, normal and distance are written.
    if (!RaySphereHit(ray, mSphere(mVector3::Zero(), m_fRadius), hit, inside)) return false;
    point = hit.m_position;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

bool eSphereShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo&,
                             mVector3& point, mVector3& normal, float& distance) const {
    mSweepHit hit;
    // As in RayTest, a miss leaves the three outputs untouched, so check the return value before
    // reading them.
    if (!SweepSphereSphere(sphere, segment, mSphere(mVector3::Zero(), m_fRadius), hit)) return false;
    point = hit.m_point;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

// Sphere i travels along segment i, so both arrays need count entries. There is no early exit:
// every hit goes to the collector, and the result tells whether there was at least one. A count of
// zero returns false.
bool eSphereShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                const eCollisionInfo& info, eContactCollector& collector) const {
    const mSphere self(mVector3::Zero(), m_fRadius);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mSweepHit hit;
        if (!SweepSphereSphere(spheres[i], segments[i], self, hit)) continue;
        AddHit(collector, eContactCollector::CT_NORMAL, info, hit.m_point, hit.m_normal, hit.m_fT);
        any = true;
    }
    return any;
}

bool eSphereShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                eContactCollector& collector) const {
    const mSphere self(mVector3::Zero(), m_fRadius);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        mSweepHit hit;
        if (!OverlapSphereSphere(spheres[i], self, hit)) continue;
        // Overlaps are filed as CT_EMBEDDED, which keeps them apart from the CT_NORMAL hits of a
        // sweep in the same collector.
        AddHit(collector, eContactCollector::CT_EMBEDDED, info, hit.m_point, hit.m_normal, hit.m_fT);
        any = true;
    }
    return any;
}

// Returns a function-local static shared by all sphere shapes. Each call replaces its sphere, so
// finish with the handler before asking for another, and never delete it.
eEmbedVolumeCollisionHandler* eSphereShape::GetEmbedHandler(const mVector3& position) const {
    static eEmbedSphereCollisionHandler s_handler;
    s_handler.SetSphere(mSphere(position, m_fRadius));
    return &s_handler;
}

// Follows the same sharing rule as GetEmbedHandler but has its own static, so one handler of each
// kind can be in use together.
eSweptVolumeCollisionHandler* eSphereShape::GetSweptHandler(const mVector3& position) const {
    static eSweptSphereCollisionHandler s_handler;
    s_handler.SetSphere(mSphere(position, m_fRadius));
    return &s_handler;
}

void eSphereShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

// The sphere is B here: A-first routines return as they are, sphere-first ones are reversed.
bool eSphereShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_SphereHeightmap(*this, other, otherSub, own, otherTransform, result), result);
}

bool eSphereShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                   const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_SphereMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eSphereShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_SphereCompound(*this, other, own, otherTransform, result), result);
}

bool eSphereShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                         const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_SphereConvex(*this, other, own, otherTransform, result), result);
}

bool eSphereShape::CollideWithShape(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                    const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeShape(*this, other, own, otherTransform, result);
}

bool eSphereShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                      const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_SphereCapsule(*this, other, own, otherTransform, result), result);
}

bool eSphereShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                          const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_SphereMultiSphere(*this, other, own, otherTransform, result), result);
}

bool eSphereShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                     const mMatrix4& otherTransform, eCollisionResult& result) const {
    // Shapes and transforms have to swap together: other travels with otherTransform and this
    // sphere with own.
    return Collision_SphereSphere(other, *this, otherTransform, own, result);
}

bool eSphereShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                  const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxSphere(other, *this, otherTransform, own, result);
}

bool eSphereShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                           const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The other shape becomes the receiver, so its sub index and transform move into the own
    // positions and the sphere's into the other ones. Swapping just one of these pairs would match
    // a shape with the wrong placement.
    return other.CollideWithSphere(*this, otherSub, ownSub, otherTransform, own, result);
}

void eSphereShape::ComputeInertia(float mass, mVector3& diagonal) const {
    // A solid sphere has 2/5 m r^2 about any axis through its centre. Mass 10 and radius 2 give
    // 0.4 * 10 * 4 = 16 in all three entries.
    const float i = 0.4f * mass * m_fRadius * m_fRadius;
    diagonal.Set(i, i, i);
}

float eSphereShape::GetVolume() const { return UNIT_SPHERE_VOLUME * m_fRadius * m_fRadius * m_fRadius; }

// Compares the plane offset d with the sphere's interval along the plane normal: dry at or below
// lo, fully under at or above hi, a spherical cap in between. Volume and centre are overwritten,
// but m_fExtraArea is added to, so it keeps what the surface already held.
void eSphereShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                      const mMatrix4& transform, float& volume, mVector3& centre) const {
    const float r = m_fRadius, d = plane.GetD();
    float lo, hi;
    GetProjectionInterval(plane.GetNormal(), transform, lo, hi);
    // Set before the early returns, so the dry and fully submerged cases report the sphere's own
    // centre.
    centre = transform.m_pos;
    if (d <= lo) {
        volume = 0.0f;
        return;
    }
    if (d >= hi) {
        volume = GetVolume();
        // A whole sphere shows the same disc, pi r^2, from any direction, so no triangles are
        // needed.
        surface.m_fExtraArea += PI * r * r;
        return;
    }
    const float h = d - lo;
    // Cap of depth h. With r = 1 and the plane through the centre, h = 1 gives pi * (3 - 1) / 3 =
    // 2.094, half of the full 4.189.
    volume = h * PI * (h * 3.0f * r - h * h) / 3.0f;
    const float rest = 2.0f * r - h;
    // Moves from the sphere's centre to the cap's centroid; r = 1 and h = 1 give 3 / 8 = 0.375.
    // The shift is applied to z alone, so it fits a plane whose normal points along +z.
    centre.z -= 3.0f * rest * rest / (4.0f * (3.0f * r - h));
    // Side view of the cap, a circular segment. At h = r the second term vanishes and acos(0)
    // leaves half the disc. The early returns keep h between 0 and 2r, so the root and the arc
    // cosine stay in their domains.
    surface.m_fExtraArea += r * r * mAcosRad((r - h) / r) - std::sqrt(2.0f * r * h - h * h) * (r - h);
}

void eSphereShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                         float& maximum) const {
    // The axis must have unit length, because the radius is added without scaling.
    const float c = transform.m_pos.Dot(axis);
    minimum = c - m_fRadius;
    maximum = c + m_fRadius;
}

void eSphereShape::GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                                     eCollisionSupport& feature) const {
    mVector3 point;
    // The negative radius picks the point furthest against direction, while GetSupportPoint picks
    // the one furthest along it. Both need a unit direction.
    point.SetAddScaled(transform.m_pos, direction, -m_fRadius);
    feature.SetPoint(1, &point, 0);
}

void eSphereShape::GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                                   mVector3& point) const {
    point.SetAddScaled(transform.m_pos, direction, m_fRadius);
}

bool eSphereShape::GetRadius(float& radius) const {
    radius = m_fRadius;
    return true;
}
