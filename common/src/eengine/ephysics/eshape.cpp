/*
 * Supplies the common part of collision shapes: the stored fields, fallback answers for queries a
 * shape does not support, and default collision routines for each kind of partner. The routines
 * pass this shape first to a generic function and, where needed, turn the result round so that its
 * direction matches the call. The helpers at the end build boxes from projection intervals, derive
 * the step limit and hand hits on to a contact collector.
 */
#include "eengine/ephysics/eshape.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cnumeric.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/eworld/egeom.h"
#include "mmath/mbox.h"
#include "mmath/mvector3.h"

// The radius and step limit are not in the record, so reading it does not restore them; the step
// limit comes from ComputeStepLimit.
cCLASS_NOCOPY(
    eShape, "Shape", 551,
    cRecord<eShape, cBase, eShape::VERSION, eShape::VERSION, cField<&eShape::m_name>,
            cField<&eShape::m_nSurface>, cField<&eShape::m_nNode>, cField<&eShape::m_localTransform>>);

// The radius starts at -1, a value no real radius can have, and the step limit at 0.
// IntegrateState in the simulated controller allows no velocity movement with a limit of 0, so
// ComputeStepLimit has to run before a body uses the shape.
eShape::eShape(cBase* owner) : cBase(owner), m_nSurface(0), m_nNode(0), m_fRadius(-1.0f), m_fStepLimit(0.0f) {
    m_localTransform.SetIdentity();
}

bool eShape::IsSphereBased() const { return false; }

eEmbedVolumeCollisionHandler* eShape::GetEmbedHandler(const mVector3&) const { return nullptr; }

eSweptVolumeCollisionHandler* eShape::GetSweptHandler(const mVector3&) const { return nullptr; }

// Turns the result round whether or not the shapes touch, and passes the touching answer through
// unchanged.
bool eShape::Reversed(bool touching, eCollisionResult& result) {
    result.Reverse();
    return touching;
}

// This shape is generic: every pair with it is a generic routine, called with this shape first.
bool eShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                  const mMatrix4& otherTransform, eCollisionResult& result) const {
    // Only the other shape's sub-index is passed on; this shape is treated as a whole, so its own
    // sub-index is ignored.
    return Reversed(Collision_ShapeHeightmap(*this, other, otherSub, own, otherTransform, result), result);
}

bool eShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                             const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_ShapeMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                 const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_ShapeCompound(*this, other, own, otherTransform, result), result);
}

bool eShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                    const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_ShapeMultiSphere(*this, other, own, otherTransform, result), result);
}

// Collision_ShapeShape runs its normals from its second shape to its first: B first, never reversed.
bool eShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                   const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeShape(*this, other, own, otherTransform, result);
}

bool eShape::CollideWithShape(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                              const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeShape(*this, other, own, otherTransform, result);
}

bool eShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeShape(*this, other, own, otherTransform, result);
}

bool eShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                               const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeShape(*this, other, own, otherTransform, result);
}

bool eShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                            const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeShape(*this, other, own, otherTransform, result);
}

// Reports no submerged volume and leaves the centre unwritten, so a caller must test the volume
// before using the centre. ApplyBuoyancy does so, and a shape that keeps this default never
// floats.
void eShape::GetSubmergedVolume(eSubmergedSurface&, const mPlane&, const mMatrix4&, float& volume,
                                mVector3&) const {
    volume = 0.0f;
}

// The default interval is the single point 0, whatever the axis and transform. A shape that builds
// its box with ComputeAABBFromIntervals needs its own version, or the box collapses to the origin.
void eShape::GetProjectionInterval(const mVector3&, const mMatrix4&, float& minimum, float& maximum) const {
    minimum = 0.0f;
    maximum = 0.0f;
}

// Reaching this default is a programming error: it asserts and leaves the support feature
// unwritten.
void eShape::GetSupportFeature(const mVector3&, const mMatrix4&, eCollisionSupport&) const {
    cASSERTFALSE("never called");
}

void eShape::GetSupportPoint(const mVector3&, const mMatrix4&, mVector3& point) const {
    point = mVector3::Zero();
}

// A false return means the shape has no radius to offer; the 0 only keeps the output defined.
bool eShape::GetRadius(float& radius) const {
    radius = 0.0f;
    return false;
}

// The owner and surface are looked up through the geom, so a hit without a geom is still reported,
// with null for both.
void eShape::AddHit(eContactCollector& collector, int type, const eCollisionInfo& info, const mVector3& point,
                    const mVector3& normal, float distance) {
    eGeom* geom = info.pGeom;
    collector.AddContact(type, point, normal, distance, geom, info.nSubIndex,
                         geom ? geom->GetOwner() : nullptr, geom ? geom->GetSurface(info.nSurface) : nullptr,
                         false);
}

void eShape::AddTriangleHit(eContactCollector& collector, int type, const eCollisionInfo& info,
                            const mVector3& point, const mVector3& normal, float distance, int trianglePos,
                            const mTriangle& triangle) {
    eGeom* geom = info.pGeom;
    collector.AddTriangleContact(
        type, point, normal, distance, geom, info.nSubIndex, geom ? geom->GetOwner() : nullptr,
        geom ? geom->GetSurface(info.nSurface) : nullptr, trianglePos, triangle, false);
}

// Each axis of the box is the shape's projection on that world axis, so three interval queries
// give the six bounds.
void eShape::ComputeAABBFromIntervals(mBox& out, const mMatrix4& transform) const {
    const mVector3 axes[3] = {mVector3::UnitX(), mVector3::UnitY(), mVector3::UnitZ()};
    for (int i = 0; i < 3; ++i) GetProjectionInterval(axes[i], transform, out.m_min[i], out.m_max[i]);
}

// The limit is just under half the thinnest side, measured in the shape's own frame. A box of 2 by
// 1 by 4 gives 0.49 * 1 = 0.49, the farthest its velocity may carry it in one step. It must be
// recomputed when the dimensions change.
void eShape::ComputeStepLimit() {
    mBox box;
    ComputeAABB(box, mMatrix4::Identity());
    mVector3 size;
    size.Sub(box.m_max, box.m_min);
    m_fStepLimit = 0.49f * Min(size.x, Min(size.y, size.z));
}

// Copies the derived radius and step limit along with the stored fields, so the copy need not
// compute them again.
void eShape::CopyCommon(const eShape& other) {
    m_name = other.m_name;
    m_nSurface = other.m_nSurface;
    m_nNode = other.m_nNode;
    m_localTransform = other.m_localTransform;
    m_fRadius = other.m_fRadius;
    m_fStepLimit = other.m_fStepLimit;
}
