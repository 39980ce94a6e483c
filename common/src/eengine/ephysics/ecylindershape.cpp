/*
 * Models a solid cylinder centred on its transform's position, with its axis along the transform's
 * third row. Ray, sphere sweep, embedding and submerged volume queries go to an owned convex hull,
 * while volume, inertia, projection intervals and support features come from formulas on the
 * radius and half height. Read, CopyFrom and Set finish by rebuilding the hull, so it stays in
 * step with those two numbers; before one of them has run there is no hull.
 */
#include "eengine/ephysics/ecylindershape.h"

#include "ccore/cclass.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cnumeric.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"

namespace {

constexpr float PI = 3.1415927f;
constexpr float AXIAL = 0.00005f;

float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

// Only the two dimensions are listed as fields; the hull is derived from them and rebuilt after
// loading.
struct eCylinderShape::Record
    : cRecord<eCylinderShape, eShape, eShape::VERSION, eShape::VERSION,
              cField<&eCylinderShape::m_fCylinderRadius>, cField<&eCylinderShape::m_fHalfHeight>> {};

cCLASS_TYPE(eCylinderShape, "CylinderShape", 555, eShape);

#if !defined(KG_FINAL)
void eCylinderShape::Write(cFile& file) const { Record::Write(*this, file); }
#endif

eCylinderShape::eCylinderShape(cBase* owner)
    : eShape(owner), m_fCylinderRadius(1.0f), m_fHalfHeight(1.0f), m_pHull(nullptr) {}

eCylinderShape::~eCylinderShape() { delete m_pHull; }

bool eCylinderShape::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    BuildHull(pool);
    return true;
}

void eCylinderShape::CopyFrom(const cBase* source) {
    const eCylinderShape* other = DynamicCast<eCylinderShape>(source);
    if (!other || other == this) return;
    CopyCommon(*other);
    m_fCylinderRadius = other->m_fCylinderRadius;
    m_fHalfHeight = other->m_fHalfHeight;
    BuildHull(nullptr);
}

void eCylinderShape::Set(float radius, float halfHeight) {
    m_fCylinderRadius = radius;
    m_fHalfHeight = halfHeight;
    BuildHull(nullptr);
}

void eCylinderShape::BuildHull(cMemPool* pool) {
    delete m_pHull;
    // Cleared at once, so that a missing pool or a failed allocation leaves null, which the hull
    // queries check for, and not a dangling pointer.
    m_pHull = nullptr;
    if (!pool) pool = cMemPool::GetPool(this);
    if (pool) m_pHull = static_cast<eConvexHullShape*>(cNewObject<eConvexHullShape>(pool, this));
    if (m_pHull) {
        m_pHull->SetCylinder(m_fCylinderRadius, m_fHalfHeight);
        // m_fRadius is the hull's bounding radius, not the m_fCylinderRadius that GetRadius
        // reports.
        m_fRadius = m_pHull->GetBoundingRadius();
    }
    ComputeStepLimit();
}

bool eCylinderShape::RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point,
                             mVector3& normal, float& distance) const {
    // With no hull the result is false and the output arguments stay unwritten.
    return m_pHull && m_pHull->RayTest(segment, info, point, normal, distance);
}

bool eCylinderShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                               mVector3& point, mVector3& normal, float& distance) const {
    return m_pHull && m_pHull->SweepTest(sphere, segment, info, point, normal, distance);
}

bool eCylinderShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                  const eCollisionInfo& info, eContactCollector& collector) const {
    return m_pHull && m_pHull->SweepSpheres(count, spheres, segments, info, collector);
}

bool eCylinderShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                  eContactCollector& collector) const {
    return m_pHull && m_pHull->EmbedSpheres(count, spheres, info, collector);
}

void eCylinderShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

bool eCylinderShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                             const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The other shape handles the pair, so sub values and transforms swap places together and each
    // stays with its own shape.
    return other.CollideWithShape(*this, otherSub, ownSub, otherTransform, own, result);
}

void eCylinderShape::ComputeInertia(float mass, mVector3& diagonal) const {
    const float r2 = m_fCylinderRadius * m_fCylinderRadius, length = 2.0f * m_fHalfHeight;
    // Across the axis this is m(3rr + LL)/12, along it mrr/2. Mass 12, radius 1 and half height 1
    // give 12 * (3 + 4) / 12 = 7 across and 6 along.
    const float across = mass * (3.0f * r2 + length * length) * 0.083333336f;
    diagonal.Set(across, across, 0.5f * mass * r2);
}

float eCylinderShape::GetVolume() const {
    return PI * m_fCylinderRadius * m_fCylinderRadius * 2.0f * m_fHalfHeight;
}

void eCylinderShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                        const mMatrix4& transform, float& volume, mVector3& centre) const {
    if (m_pHull) {
        m_pHull->GetSubmergedVolume(surface, plane, transform, volume, centre);
        return;
    }
    volume = 0.0f;
    centre = transform.m_pos;
}

void eCylinderShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                           float& maximum) const {
    const mVector3& up = transform.m_rows[2];
    mVector3 across;
    // Removes the part of the axis that runs along the cylinder; the length left, times the
    // radius, is the reach of the round caps. With radius 1 and half height 2, a unit axis along
    // the cylinder gives rho 0 and e 2, a perpendicular one rho 1 and e 0.
    across.SetAddScaled(axis, up, -axis.Dot(up));
    const float rho = m_fCylinderRadius * across.Length();
    const float c = transform.m_pos.Dot(axis), e = m_fHalfHeight * up.Dot(axis);
    const float c1 = c + e, c2 = c - e;
    minimum = Min(c1, c2) - rho;
    maximum = Max(c1, c2) + rho;
}

void eCylinderShape::GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                                     mVector3& point) const {
    const mVector3& up = transform.m_rows[2];
    const float dz = direction.Dot(up);
    mVector3 q;
    // Expects a unit direction. In this branch the sideways part is at least about 0.01 long,
    // enough to normalise.
    if (mAbs(mAbs(dz) - 1.0f) > AXIAL) {
        q.SetAddScaled(direction, up, -dz);
        q.Normalize();
    } else {
        // Near the axis the rim point still follows the direction's sideways part, however small (a
        // fixed rim point falls short of the support by up to the rim's width times the angle). It is
        // taken in the cap's own axes, so that rounding cannot tilt it off the cap; only an exactly
        // axial direction, which every rim point serves, takes the first axis.
        const float dx = direction.Dot(transform.m_rows[0]), dy = direction.Dot(transform.m_rows[1]);
        const float side = mSqrt(dx * dx + dy * dy);
        q = transform.m_rows[0];
        if (side > 0.0f) {
            q.SetScaled(transform.m_rows[0], dx / side);
            q.AddScaled(transform.m_rows[1], dy / side);
        }
    }
    point.SetAddScaled(transform.m_pos, up, SignOf(dz) * m_fHalfHeight);
    point.AddScaled(q, m_fCylinderRadius);
}

// Works on the side facing away from the direction, the reverse of GetSupportPoint: dz = 1 yields
// the cap at -up. The tilt picks the kind of feature: a cap circle near the axis, a side edge when
// almost square to it, otherwise a single rim point.
void eCylinderShape::GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                                       eCollisionSupport& feature) const {
    const mVector3& up = transform.m_rows[2];
    const float dz = direction.Dot(up), sign = SignOf(dz);
    if (mAbs(mAbs(dz) - 1.0f) <= AXIAL) {
        mMatrix4 frame = transform;
        frame.m_pos.SetAddScaled(transform.m_pos, up, -sign * m_fHalfHeight);
        feature.SetCircle(frame, m_fCylinderRadius, sign > 0.0f ? 1 : 0);
        return;
    }
    if (mAbs(dz) <= AXIAL) {
        mVector3 base, ends[2];
        // The direction is used as it stands, since its axial part is at most 0.00005 here and
        // shifts the edge by no more than that fraction of the radius.
        base.SetAddScaled(transform.m_pos, direction, -m_fCylinderRadius);
        ends[0].SetAddScaled(base, up, m_fHalfHeight);
        ends[1].SetAddScaled(base, up, -m_fHalfHeight);
        feature.SetEdge(2, ends, 0, 1, 255);
        return;
    }
    mVector3 q, point;
    q.SetAddScaled(direction, up, -dz);
    q.Normalize();
    point.SetAddScaled(transform.m_pos, up, -sign * m_fHalfHeight);
    point.AddScaled(q, -m_fCylinderRadius);
    feature.SetPoint(1, &point, 0);
}

bool eCylinderShape::GetRadius(float& radius) const {
    radius = m_fCylinderRadius;
    return true;
}
