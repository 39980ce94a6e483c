/*
 * Makes a list of child shapes, each placed by its own local transform, act as one shape. Queries
 * walk the children, skip null slots, move the input into child space or chain the transforms, and
 * merge the results. For pair tests, Collide hands the compound to the other shape, and the
 * CollideWith methods pass both shapes on in a fixed order. Update derives the radius and bounding
 * box from the children, so it must run after they change and before GetBoundingBox or
 * GetProjectionInterval is used.
 */
#include "eengine/ephysics/ecompoundshape.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cnumeric.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "mmath/mbox.h"
#include "mmath/mlimits.h"
#include "mmath/mplane.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/mtriangle.h"

namespace {

// Compounds being read inside each other (main thread only).
int s_nReadDepth = 0;

// Moves a segment from the compound's space into a child's. The ends take the full inverse
// transform, the direction only the inverse rotation: for an unrotated child at (5,0,0), a start
// of (7,0,0) becomes (2,0,0) and the direction stays the same. Starting from a copy carries over
// whatever else the segment holds.
mSegment SegmentIn(const mSegment& segment, const mMatrix4& local) {
    mSegment out = segment;
    out.m_start.InverseTransform(segment.m_start, local);
    out.m_end.InverseTransform(segment.m_end, local);
    out.m_direction.InverseRotate(segment.m_direction, local);
    return out;
}

// Only the centre moves. The radius is kept as it is, which relies on local transforms that do not
// scale.
mSphere SphereIn(const mSphere& sphere, const mMatrix4& local) {
    mVector3 centre;
    centre.InverseTransform(sphere.GetCenter(), local);
    return mSphere(centre, sphere.GetRadius());
}

}  // namespace

// Names m_children as the only field of the record. The box centre and half extents are not in it,
// which is why Read has to call Update.
struct eCompoundShape::Record
    : cRecord<eCompoundShape, eShape, eShape::VERSION, eShape::VERSION, cField<&eCompoundShape::m_children>> {
};

cCLASS_TYPE(eCompoundShape, "CompoundShape", 557, eShape);
cCLASS_FOREACH(eCompoundShape);

#if !defined(KG_FINAL)
void eCompoundShape::Write(cFile& file) const { Record::Write(*this, file); }
#endif

eCompoundShape::eCompoundShape(cBase* owner)
    : eShape(owner), m_children(this), m_boxCentre(0.0f, 0.0f, 0.0f), m_boxHalfExtents(0.0f, 0.0f, 0.0f) {}

// Reads into a temporary compound and takes over its contents only when every step succeeded.
// There is no early return, so the depth counter is restored, the temporary deleted and the block
// ended on failure as well.
bool eCompoundShape::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The outermost read sees a depth of 0 and a compound directly inside it sees 1, so at most
    // MAX_NESTING levels are accepted. This bounds the recursion that a file can cause.
    bool ok = block.IsVersion(VERSION) && s_nReadDepth < MAX_NESTING;
    if (ok && !pool) pool = cMemPool::GetPool(this);
    // The children are read into a compound of their own, so that a failure changes nothing here.
    eCompoundShape* staging =
        ok && pool ? static_cast<eCompoundShape*>(cNewObject<eCompoundShape>(pool, nullptr)) : nullptr;
    if (staging) {
        ++s_nReadDepth;
        // The qualified call reads just the common shape part. Calling Read without the qualifier
        // would start another compound read. The children follow from the same block, and a
        // failure recorded by the block rejects the result even if both reads returned true.
        ok = staging->eShape::Read(file, pool) && staging->m_children.Read(block) && !block.HasFailed();
        --s_nReadDepth;
    } else {
        ok = false;
    }
    if (ok) {
        CopyCommon(*staging);
        TakeChildren(*staging);
        Update();
    } else {
        cRecordReadFailed(block, Type(), VERSION);
    }
    delete staging;
    block.End();
    return ok;
}

// Moves the child pointers over without copying the shapes. The previous children are removed
// first.
void eCompoundShape::TakeChildren(eCompoundShape& from) {
    const int n = from.m_children.GetSize();
    m_children.RemoveAll();
    m_children.SetSize(n);
    if (m_children.GetSize() != n) return;
    for (int i = 0; i < n; ++i) {
        eShape* child = from.m_children[i];
        // The slot is cleared before the pointer is stored here, so the two compounds never both
        // hold the child and deleting the source cannot take it along.
        from.m_children[i] = nullptr;
        m_children.SetAt(i, child);
    }
}

void eCompoundShape::CopyFrom(const cBase* source) {
    const eCompoundShape* other = DynamicCast<eCompoundShape>(source);
    // A source that is null or of another type changes nothing, and copying from itself must stop
    // here, before the child list is overwritten from itself.
    if (!other || other == this) return;
    CopyCommon(*other);
    m_children.Copy(other->m_children);
    // The box is copied rather than derived again, so it is only as current as the source's last
    // Update.
    m_boxCentre = other->m_boxCentre;
    m_boxHalfExtents = other->m_boxHalfExtents;
}

// Rebuilds the values derived from the children. The radius is measured from the compound's origin
// and reaches the far side of the farthest bounding sphere: a child at (3,0,4) with radius 2 gives
// 5 + 2 = 7.
void eCompoundShape::Update() {
    m_fRadius = 0.0f;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (child)
            m_fRadius =
                Max(m_fRadius, child->GetLocalTransform().m_pos.Length() + child->GetBoundingRadius());
    }
    mBox box;
    // The identity transform gives the box in the compound's own space, the space GetBoundingBox
    // expects.
    ComputeAABB(box, mMatrix4::Identity());
    // With no children the merged box stays empty and has no usable centre or size, so zeros are
    // stored instead.
    if (box.IsEmpty()) {
        m_boxCentre = mVector3::Zero();
        m_boxHalfExtents = mVector3::Zero();
    } else {
        box.GetCenter(m_boxCentre);
        box.GetSize(m_boxHalfExtents);
        // GetSize gives full lengths: a box from -1 to 3 along x has centre 1, size 4 and half
        // extent 2.
        m_boxHalfExtents.Scale(0.5f);
    }
    ComputeStepLimit();
}

void eCompoundShape::GetBoundingBox(const mMatrix4& transform, eBoxShape& box, mMatrix4& boxTransform) const {
    box.SetHalfExtents(m_boxHalfExtents);
    boxTransform = transform;
    // The box keeps the compound's rotation, but its origin must sit at the box centre, which need
    // not be the compound's origin.
    boxTransform.m_pos.Transform(m_boxCentre, transform);
}

// Keeps the nearest hit among the children and returns it in the compound's space. Without a hit,
// distance is mFLOAT_MAX and point and normal are left as they were.
bool eCompoundShape::RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point,
                             mVector3& normal, float& distance) const {
    distance = mFLOAT_MAX;
    bool any = false;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        const mMatrix4& local = child->GetLocalTransform();
        mVector3 p, n;
        float d;
        // Distances from different children are compared without conversion, which again relies on
        // local transforms that do not scale. On a tie the earlier child wins: hits at 4, 2 and 2
        // return the second child's.
        if (!child->RayTest(SegmentIn(segment, local), info, p, n, d) || d >= distance) continue;
        point.Transform(p, local);
        normal.Rotate(n, local);
        distance = d;
        any = true;
    }
    return any;
}

// Works like RayTest, with the sphere's centre moved into child space along with the segment.
bool eCompoundShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                               mVector3& point, mVector3& normal, float& distance) const {
    distance = mFLOAT_MAX;
    bool any = false;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        const mMatrix4& local = child->GetLocalTransform();
        mVector3 p, n;
        float d;
        if (!child->SweepTest(SphereIn(sphere, local), SegmentIn(segment, local), info, p, n, d) ||
            d >= distance)
            continue;
        point.Transform(p, local);
        normal.Rotate(n, local);
        distance = d;
        any = true;
    }
    return any;
}

// Sweeps the spheres against every child and leaves the gathering of contacts to the collector.
// Unlike SweepTest, it does not choose a nearest child. The clamp on count keeps the fixed local
// arrays from overrunning if the assertion is passed.
bool eCompoundShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                  const eCollisionInfo& info, eContactCollector& collector) const {
    // clang-format off
    cASSERTEXPR(count <= MAX_SWEPT_SPHERES, "nSpheres <= MAX_SWEPT_SPHERES", nullptr);
    // clang-format on
    count = Min(count, MAX_SWEPT_SPHERES);
    mMatrix4 saved;
    // The transform in force on entry is the base for each child, and may already include an
    // enclosing compound's placement.
    collector.GetTransform(saved);
    bool any = false;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        const mMatrix4& local = child->GetLocalTransform();
        mSphere localSpheres[MAX_SWEPT_SPHERES];
        mSegment localSegments[MAX_SWEPT_SPHERES];
        for (int j = 0; j < count; ++j) {
            localSpheres[j] = SphereIn(spheres[j], local);
            localSegments[j] = SegmentIn(segments[j], local);
        }
        mMatrix4 placed;
        // Child space to compound space comes first, then the caller's transform. Starting from
        // saved each time keeps one child's placement from leaking into the next.
        placed.Multiply(local, saved);
        collector.SetTransform(placed);
        // The call stands to the left of the or, so it runs even after an earlier child has hit.
        // The other way round, later children would be skipped.
        any = child->SweepSpheres(count, localSpheres, localSegments, info, collector) || any;
    }
    // The caller goes on using the collector, so its own transform must be put back.
    collector.SetTransform(saved);
    return any;
}

// Same scheme as SweepSpheres, but for spheres at rest, so there are no segments to convert.
bool eCompoundShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                  eContactCollector& collector) const {
    // clang-format off
    cASSERTEXPR(count <= MAX_SWEPT_SPHERES, "nSpheres <= MAX_SWEPT_SPHERES", nullptr);
    // clang-format on
    count = Min(count, MAX_SWEPT_SPHERES);
    mMatrix4 saved;
    collector.GetTransform(saved);
    bool any = false;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        const mMatrix4& local = child->GetLocalTransform();
        mSphere localSpheres[MAX_SWEPT_SPHERES];
        for (int j = 0; j < count; ++j) localSpheres[j] = SphereIn(spheres[j], local);
        mMatrix4 placed;
        placed.Multiply(local, saved);
        collector.SetTransform(placed);
        any = child->EmbedSpheres(count, localSpheres, info, collector) || any;
    }
    collector.SetTransform(saved);
    return any;
}

// Merges the children's boxes, each computed under its full placement. Without children the result
// stays empty, a case Update tests for.
void eCompoundShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    out.SetEmpty();
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        mMatrix4 placed;
        placed.Multiply(child->GetLocalTransform(), transform);
        mBox box;
        child->ComputeAABB(box, placed);
        out.Merge(box);
    }
}

// The compound is B here: pairs that name it first are reversed.
bool eCompoundShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub,
                                          const mMatrix4& own, const mMatrix4& otherTransform,
                                          eCollisionResult& result) const {
    // The pair function takes the compound first, although the other shape is A for the caller, so
    // the result passes through Reversed. The compound's own sub-shape number is not used.
    return Reversed(Collision_CompoundHeightmap(*this, other, otherSub, own, otherTransform, result), result);
}

bool eCompoundShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                     const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_CompoundMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eCompoundShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                         const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The other shape is passed first together with its transform, which already matches the
    // caller's order, so nothing is reversed.
    return Collision_CompoundCompound(other, *this, otherTransform, own, result);
}

bool eCompoundShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                           const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ConvexCompound(other, *this, otherTransform, own, result);
}

// The generic shape goes first and is A: unchanged.
bool eCompoundShape::CollideWithShape(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                      const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeCompound(other, *this, otherTransform, own, result);
}

bool eCompoundShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_CapsuleCompound(other, *this, otherTransform, own, result);
}

bool eCompoundShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                            const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_MultiSphereCompound(other, *this, otherTransform, own, result);
}

bool eCompoundShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_SphereCompound(other, *this, otherTransform, own, result);
}

bool eCompoundShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                    const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxCompound(other, *this, otherTransform, own, result);
}

// Second half of a double dispatch: the virtual call on other picks the pair function by its type.
// Roles swap in the call, so the sub-shape numbers and transforms must swap with them. In the
// callee, this compound is the argument called other and therefore A.
bool eCompoundShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                             const mMatrix4& otherTransform, eCollisionResult& result) const {
    return other.CollideWithCompound(*this, otherSub, ownSub, otherTransform, own, result);
}

void eCompoundShape::ComputeInertia(float mass, mVector3& diagonal) const {
    diagonal = mVector3::Zero();
    const float volume = GetVolume();
    // Leaves the diagonal at zero and avoids dividing by zero in the shares below.
    if (volume == 0.0f) return;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        // Mass is split by volume, as if the density were uniform: with a mass of 8 and volumes of
        // 1 and 3, the children get 2 and 6.
        const float share = mass * child->GetVolume() / volume;
        const mMatrix4& local = child->GetLocalTransform();
        mVector3 own, turned, offset;
        child->ComputeInertia(share, own);
        turned.Rotate(own, local);
        turned.SetAbs(turned);
        offset.Mul(local.m_pos, local.m_pos);
        turned.AddScaled(offset, share);
        diagonal += turned;
    }
}

// Plain sum over the children, with no allowance for overlap. ComputeInertia divides by it, so
// both must count the same children.
float eCompoundShape::GetVolume() const {
    float volume = 0.0f;
    for (int i = 0; i < m_children.GetSize(); ++i)
        if (const eShape* child = m_children[i]) volume += child->GetVolume();
    return volume;
}

// Adds up the submerged parts of the children. The total volume and centre are returned, while the
// triangles are appended to surface.
void eCompoundShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                        const mMatrix4& transform, float& volume, mVector3& centre) const {
    // clang-format off
    cASSERTEXPR(m_children.GetSize() <= MAX_COLLIDERS, "shapes.GetSize( ) <= nMaxColliders", nullptr);
    // clang-format on
    volume = 0.0f;
    centre = mVector3::Zero();
    mVector3 weighted = mVector3::Zero();
    // Children past MAX_COLLIDERS add neither volume nor triangles.
    const int n = Min(m_children.GetSize(), MAX_COLLIDERS);
    for (int i = 0; i < n; ++i) {
        const eShape* child = m_children[i];
        if (!child) continue;
        const mMatrix4& local = child->GetLocalTransform();
        mMatrix4 placed;
        placed.Multiply(local, transform);
        eSubmergedSurface part;
        // Volume and centre are preset, so a child that writes neither adds nothing to the sums.
        float v = 0.0f;
        mVector3 c = placed.m_pos;
        child->GetSubmergedVolume(part, plane, placed, v, c);
        for (int t = 0; t < part.GetNumTriangles(); ++t) {
            const mVector3* corners = part.GetTriangle(t);
            mVector3 a, b, d;
            // The child's triangles arrive in its own space and are moved by the local transform
            // only, which leaves them in the compound's space. An enclosing compound applies its
            // own step in the same way.
            a.Transform(corners[0], local);
            b.Transform(corners[1], local);
            d.Transform(corners[2], local);
            surface.AddTriangle(a, b, d);
        }
        volume += v;
        weighted.AddScaled(c, v);
    }
    // The centre is the volume-weighted mean: volumes 1 at x = 0 and 3 at x = 4 sum to 12, and 12
    // / 4 = 3. With nothing submerged it stays at zero and the division is skipped.
    if (volume > 0.0f) centre.SetScaled(weighted, 1.0f / volume);
}

// Projects the stored bounding box instead of the children. This costs the same for any number of
// children, but the interval can be wider than the shapes themselves.
void eCompoundShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                           float& maximum) const {
    eBoxShape box;
    mMatrix4 boxTransform;
    GetBoundingBox(transform, box, boxTransform);
    box.GetProjectionInterval(axis, boxTransform, minimum, maximum);
}
