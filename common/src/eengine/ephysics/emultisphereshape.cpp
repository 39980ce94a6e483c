/*
 * Models an upright capsule as a row of overlapping spheres along z. The radius and half height
 * are the real data; Build derives the bounding radius and the spheres from them, after Set or
 * after a read. Ray, sweep and overlap queries run over the spheres, while inertia, volume and
 * projection use the matching capsule formulas. Pair tests go through the other shape's type to
 * the Collision_ routines, and results are reversed where the multisphere had to go first.
 */
#include "eengine/ephysics/emultisphereshape.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/eembedmultispherecollisionhandler.h"
#include "eengine/ephysics/esweptmultispherecollisionhandler.h"
#include "mmath/mbox.h"
#include "mmath/mlimits.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msweeptest.h"

// Places equal spheres evenly from a to b, with the end spheres centred on the two points. The
// caller must give a maximum of at least 2.
void BuildSphereChain(const mVector3& a, const mVector3& b, float radius, int& count, mSphere* spheres,
                      int maximum) {
    mVector3 u;
    u.Sub(b, a);
    const float length = u.Normalize();
    // A radius of 0 (no finite ratio) gives the fewest spheres.
    const float n = radius > 0.0f ? (2.0f * radius + length) / (2.0f * radius * 0.6f) : 0.0f;
    // The limit is compared as a float first, since a tiny radius can give a ratio too large for
    // an int. At least two spheres keep count - 1 from being zero below.
    count = n >= float(maximum) ? maximum : (n >= 2.0f ? int(n) : 2);
    for (int i = 0; i < count; ++i) {
        mVector3 centre;
        centre.SetAddScaled(a, u, float(i) * length / float(count - 1));
        spheres[i] = mSphere(centre, radius);
    }
}

// Only the two sizes are in the record; Build runs once they are read, so the spheres are always
// made anew from them.
cCLASS_NOCOPY(eMultiSphereShape, "MultiSphereShape", 475,
              cRecord<eMultiSphereShape, eShape, eShape::VERSION, eShape::VERSION,
                      cField<&eMultiSphereShape::m_fSphereRadius>, cField<&eMultiSphereShape::m_fHalfHeight>,
                      cOnRead<&eMultiSphereShape::Build>>);

// There are no spheres until Set or a read calls Build, so queries on a fresh shape find nothing.
eMultiSphereShape::eMultiSphereShape(cBase* owner)
    : eShape(owner), m_fSphereRadius(1.0f), m_fHalfHeight(1.0f), m_nSpheres(0) {}

// The spheres are copied as they stand, so Build is not needed. A source of another type, or the
// shape itself, changes nothing.
void eMultiSphereShape::CopyFrom(const cBase* source) {
    const eMultiSphereShape* other = DynamicCast<eMultiSphereShape>(source);
    if (!other || other == this) return;
    CopyCommon(*other);
    m_fSphereRadius = other->m_fSphereRadius;
    m_fHalfHeight = other->m_fHalfHeight;
    m_nSpheres = other->m_nSpheres;
    for (int i = 0; i < MAX_SPHERES; ++i) m_spheres[i] = other->m_spheres[i];
}

void eMultiSphereShape::Set(float radius, float halfHeight) {
    m_fSphereRadius = radius;
    m_fHalfHeight = halfHeight;
    Build();
}

void eMultiSphereShape::Build() {
    // The half height reaches to the centre of an end sphere, so the farthest point is one sphere
    // radius beyond: radius 0.5 and half height 1 give 1.5.
    m_fRadius = m_fSphereRadius + m_fHalfHeight;
    ComputeStepLimit();
    BuildSphereChain(mVector3(0.0f, 0.0f, -m_fHalfHeight), mVector3(0.0f, 0.0f, m_fHalfHeight),
                     m_fSphereRadius, m_nSpheres, m_spheres, MAX_SPHERES);
}

// Tests each sphere and keeps the nearest hit. On a miss the distance is left at mFLOAT_MAX and
// the point and normal are untouched, so the caller must check the return value first.
bool eMultiSphereShape::RayTest(const mSegment& segment, const eCollisionInfo&, mVector3& point,
                                mVector3& normal, float& distance) const {
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    distance = mFLOAT_MAX;
    bool any = false;
    for (int i = 0; i < m_nSpheres; ++i) {
        mRayHit hit;
        bool inside;
        if (!RaySphereHit(ray, m_spheres[i], hit, inside) || hit.m_fT >= distance) continue;
        point = hit.m_position;
        normal = hit.m_normal;
        distance = hit.m_fT;
        any = true;
    }
    return any;
}

// Sweeps against each sphere in turn and keeps the nearest, with the same rule for the outputs on
// a miss as RayTest.
bool eMultiSphereShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo&,
                                  mVector3& point, mVector3& normal, float& distance) const {
    distance = mFLOAT_MAX;
    bool any = false;
    for (int i = 0; i < m_nSpheres; ++i) {
        mSweepHit hit;
        if (!SweepSphereSphere(sphere, segment, m_spheres[i], hit) || hit.m_fT >= distance) continue;
        point = hit.m_point;
        normal = hit.m_normal;
        distance = hit.m_fT;
        any = true;
    }
    return any;
}

// Records a contact for each moving sphere and chain sphere that meet, not just the nearest, so
// one moving sphere can add several.
bool eMultiSphereShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                     const eCollisionInfo& info, eContactCollector& collector) const {
    bool any = false;
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < m_nSpheres; ++i) {
            mSweepHit hit;
            if (!SweepSphereSphere(spheres[j], segments[j], m_spheres[i], hit)) continue;
            AddHit(collector, eContactCollector::CT_NORMAL, info, hit.m_point, hit.m_normal, hit.m_fT);
            any = true;
        }
    return any;
}

// The same pairing as SweepSpheres for spheres at rest; overlaps are recorded as embedded
// contacts.
bool eMultiSphereShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                     eContactCollector& collector) const {
    bool any = false;
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < m_nSpheres; ++i) {
            mSweepHit hit;
            if (!OverlapSphereSphere(spheres[j], m_spheres[i], hit)) continue;
            AddHit(collector, eContactCollector::CT_EMBEDDED, info, hit.m_point, hit.m_normal, hit.m_fT);
            any = true;
        }
    return any;
}

// The handler is a single static object shared by all multispheres. The pointer stays valid, but
// the next call overwrites its contents, so it must be used before then and not deleted. Only a
// position is taken, so the capsule stays upright.
eEmbedVolumeCollisionHandler* eMultiSphereShape::GetEmbedHandler(const mVector3& position) const {
    static eEmbedMultiSphereCollisionHandler s_handler;
    s_handler.SetUprightCapsule(position, m_fHalfHeight, m_fSphereRadius);
    return &s_handler;
}

// Shares one static object in the same way as GetEmbedHandler, but a separate one, so one handler
// of each kind can be in use together.
eSweptVolumeCollisionHandler* eMultiSphereShape::GetSweptHandler(const mVector3& position) const {
    static eSweptMultiSphereCollisionHandler s_handler;
    s_handler.SetUprightCapsule(position, m_fHalfHeight, m_fSphereRadius);
    return &s_handler;
}

void eMultiSphereShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

// The multisphere is B here: pairs that name it first are reversed.
bool eMultiSphereShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub,
                                             const mMatrix4& own, const mMatrix4& otherTransform,
                                             eCollisionResult& result) const {
    // The pair call is an argument, so it has filled the result before Reversed gets it. The
    // heightmap's sub-index is passed on; the multisphere has no use for its own.
    return Reversed(Collision_MultiSphereHeightmap(*this, other, otherSub, own, otherTransform, result),
                    result);
}

bool eMultiSphereShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_MultiSphereMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eMultiSphereShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                            const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_MultiSphereCompound(*this, other, own, otherTransform, result), result);
}

bool eMultiSphereShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                              const mMatrix4& otherTransform,
                                              eCollisionResult& result) const {
    return Reversed(Collision_MultiSphereConvex(*this, other, own, otherTransform, result), result);
}

// The generic shape goes first and is A: unchanged.
bool eMultiSphereShape::CollideWithShape(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                         const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The other shape's transform goes first along with it; swapping only the shapes would place
    // each one at the other's position.
    return Collision_ShapeMultiSphere(other, *this, otherTransform, own, result);
}

bool eMultiSphereShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                           const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_MultiSphereCapsule(*this, other, own, otherTransform, result), result);
}

bool eMultiSphereShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                               const mMatrix4& otherTransform,
                                               eCollisionResult& result) const {
    // The caller's shape is passed first, so the result is already the right way round and needs
    // no reversal. The sphere and box pairs below work the same way.
    return Collision_MultiSphereMultiSphere(other, *this, otherTransform, own, result);
}

bool eMultiSphereShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                          const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_SphereMultiSphere(other, *this, otherTransform, own, result);
}

bool eMultiSphereShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxMultiSphere(other, *this, otherTransform, own, result);
}

// Hands over to the other shape, whose type then picks the pair routine. Sub-indices and
// transforms are swapped because the callee treats its own as first.
bool eMultiSphereShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                                const mMatrix4& otherTransform, eCollisionResult& result) const {
    return other.CollideWithMultiSphere(*this, otherSub, ownSub, otherTransform, own, result);
}

// The capsule of the same size stands in for the chain, so the overlaps and the number of spheres
// do not affect the mass properties.
void eMultiSphereShape::ComputeInertia(float mass, mVector3& diagonal) const {
    eCapsuleShape::CapsuleInertia(m_fSphereRadius, m_fHalfHeight, mass, diagonal);
}

float eMultiSphereShape::GetVolume() const {
    return eCapsuleShape::CapsuleVolume(m_fSphereRadius, m_fHalfHeight);
}

void eMultiSphereShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                           const mMatrix4& transform, float& volume, mVector3& centre) const {
    const float r = m_fSphereRadius, h = m_fHalfHeight;
    float lo, hi;
    GetProjectionInterval(plane.GetNormal(), transform, lo, hi);
    // The box around the capsule is submerged in its place, but with the capsule's own interval
    // along the plane normal. The surface and centre stay as this call leaves them.
    eBoxShape::SubmergeBox(mVector3(r, r, r + h), lo, hi, surface, plane, transform, volume, centre);
    const float boxVolume = 8.0f * r * r * (r + h);
    // The box's submerged share is applied to the capsule's volume. With r = 1 and h = 1 the box
    // holds 8 * 2 = 16, so 8 under water gives half the capsule. A shape of zero size gives 0
    // instead of dividing by zero.
    volume = boxVolume != 0.0f ? GetVolume() * (volume / boxVolume) : 0.0f;
}

void eMultiSphereShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                              float& maximum) const {
    eCapsuleShape::CapsuleInterval(m_fSphereRadius, m_fHalfHeight, axis, transform, minimum, maximum);
}
