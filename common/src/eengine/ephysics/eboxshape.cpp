/*
 * Implements a box centred on its own origin and described by three half extents, from which
 * radius, volume, inertia and corners are derived. Ray and sphere queries work in box space, while
 * the support, corner and buoyancy methods take a transform. Collision uses double dispatch:
 * Collide calls CollideWithBox on the other shape, and the CollideWith methods answer such calls
 * with the box as second partner. Two corner numberings are in use, one for support features and
 * one for the polyhedron code, and their index tables must not be mixed.
 */
#include "eengine/ephysics/eboxshape.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/emassproperties.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "mmath/mbox.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"

namespace {

// Used on cosines: within this of 1 a direction counts as parallel to an axis, within this of 0 as
// perpendicular.
constexpr float FACE_TOLERANCE = 0.00005f;

// Support-feature corner signs and faces.
constexpr int CORNER_SIGNS[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},
                                    {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
// Indexed by 2 * axis for the positive side and 2 * axis + 1 for the negative side. Row 0 lists
// corners 4, 0, 3 and 7, which all have sign +1 on x.
constexpr int FACES[6][4] = {{4, 0, 3, 7}, {1, 5, 6, 2}, {0, 1, 2, 3},
                             {7, 6, 5, 4}, {5, 1, 0, 4}, {6, 7, 3, 2}};

// The faces of a box in the math library's corner order (bit 2 +x, bit 1 +y, bit 0 +z): -y, +y,
// -x, +x, +z, -z, each counter-clockwise from outside.
constexpr uint8_t BOX_INDICES[24] = {5, 1, 0, 4, 3, 7, 6, 2, 1, 3, 2, 0, 7, 5, 4, 6, 7, 3, 1, 5, 2, 6, 4, 0};
constexpr uint8_t BOX_FACE_SIZES[6] = {4, 4, 4, 4, 4, 4};

// Zero counts as positive, so the result is never 0 and can always select a corner.
float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The corner of the support numbering with the signs.
int CornerWithSigns(int sx, int sy, int sz) {
    // The signs must be exactly 1 or -1. Anything else matches no row, and after the assertion the
    // result is corner 0, which keeps the index within the table.
    int q = 0;
    while (q < 8 && !(CORNER_SIGNS[q][0] == sx && CORNER_SIGNS[q][1] == sy && CORNER_SIGNS[q][2] == sz)) ++q;
    // clang-format off
    cASSERTEXPR(q != 8, "q != 8", nullptr);
    // clang-format on
    return q < 8 ? q : 0;
}

}  // namespace

// The half extents are the only field this class adds to the record; the radius and step limit are
// worked out again after reading.
cCLASS(eBoxShape, "BoxShape", 553,
       cRecord<eBoxShape, eShape, eShape::VERSION, eShape::VERSION, cField<&eBoxShape::m_halfExtents>,
               cOnRead<&eBoxShape::SetRadiusFromExtents>, cOnRead<&eShape::ComputeStepLimit>>);

eBoxShape::eBoxShape(cBase* owner) : eShape(owner), m_halfExtents(0.0f, 0.0f, 0.0f) {}

// Changing the extents has to go through here or repeat both calls, or the radius and step limit
// would still describe the old box.
void eBoxShape::SetHalfExtents(const mVector3& halfExtents) {
    m_halfExtents = halfExtents;
    SetRadiusFromExtents();
    ComputeStepLimit();
}

// The distance from the centre to a corner: half extents of 1, 2 and 2 give a radius of 3.
void eBoxShape::SetRadiusFromExtents() { m_fRadius = m_halfExtents.Length(); }

bool eBoxShape::RayTest(const mSegment& segment, const eCollisionInfo&, mVector3& point, mVector3& normal,
                        float& distance) const {
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    // No transform is applied, so the segment must already be in box space, and the point and
    // normal come back in that space.
    const mBox box(-m_halfExtents, m_halfExtents);
    mRayHit hit;
    bool inside;
    if (!RayBoxHit(ray, box, hit, inside)) return false;
    point = hit.m_position;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

bool eBoxShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo&,
                          mVector3& point, mVector3& normal, float& distance) const {
    mSweepHit hit;
    if (!SweepSphereBox(sphere, segment, mBox(-m_halfExtents, m_halfExtents), hit)) return false;
    point = hit.m_point;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

bool eBoxShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                             const eCollisionInfo& info, eContactCollector& collector) const {
    const mBox box(-m_halfExtents, m_halfExtents);
    for (int i = 0; i < count; ++i) {
        mSweepHit hit;
        if (!SweepSphereBox(spheres[i], segments[i], box, hit)) continue;
        // The first sphere that hits ends the loop, so at most one contact is added and the order
        // of the array decides which.
        AddHit(collector, eContactCollector::CT_NORMAL, info, hit.m_point, hit.m_normal, hit.m_fT);
        return true;
    }
    return false;
}

bool eBoxShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                             eContactCollector& collector) const {
    const mBox box(-m_halfExtents, m_halfExtents);
    for (int i = 0; i < count; ++i) {
        mSweepHit hit;
        // Tests the spheres where they stand, without motion, and like SweepSpheres reports only
        // the first match.
        if (!OverlapSphereBox(spheres[i], box, hit)) continue;
        AddHit(collector, eContactCollector::CT_EMBEDDED, info, hit.m_point, hit.m_normal, hit.m_fT);
        return true;
    }
    return false;
}

void eBoxShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

// The box is B here: pairs that name the box first are reversed.
bool eBoxShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                     const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The pair test is an argument, so it has finished before Reversed runs. The other shape's
    // sub-index is passed on here and for meshes; the remaining pair tests do without it.
    return Reversed(Collision_BoxHeightmap(*this, other, otherSub, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_BoxMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                    const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_BoxCompound(*this, other, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                      const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_BoxConvex(*this, other, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                                 const mMatrix4& otherTransform, eCollisionResult& result) const {
    return eShape::CollideWithShape(other, ownSub, otherSub, own, otherTransform, result);
}

bool eBoxShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                   const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_BoxCapsule(*this, other, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_BoxMultiSphere(*this, other, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                  const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_BoxSphere(*this, other, own, otherTransform, result), result);
}

bool eBoxShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                               const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The other box goes first with its own transform, which already matches the caller's order,
    // so no reversal is needed.
    return Collision_BoxBox(other, *this, otherTransform, own, result);
}

bool eBoxShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    // Sub-indices and transforms swap places along with the shapes, because the callee sees itself
    // as the owner and this box as the other.
    return other.CollideWithBox(*this, otherSub, ownSub, otherTransform, own, result);
}

void eBoxShape::ComputeInertia(float mass, mVector3& diagonal) const {
    // The usual m/12 for full edge lengths becomes m/3 for half extents. Mass 3 with half extents
    // 1, 2 and 3 gives k = 1 and a diagonal of 13, 10 and 5.
    const float x2 = m_halfExtents.x * m_halfExtents.x, y2 = m_halfExtents.y * m_halfExtents.y,
                z2 = m_halfExtents.z * m_halfExtents.z, k = mass / 3.0f;
    diagonal.Set(k * (y2 + z2), k * (x2 + z2), k * (x2 + y2));
}

float eBoxShape::GetVolume() const { return 8.0f * m_halfExtents.x * m_halfExtents.y * m_halfExtents.z; }

// Works from its arguments alone. lo and hi must be the box's extent along the plane normal,
// measured like the plane's distance, and the submerged part lies on the side of smaller
// distances.
void eBoxShape::SubmergeBox(const mVector3& halfExtents, float lo, float hi, eSubmergedSurface& surface,
                            const mPlane& plane, const mMatrix4& transform, float& volume, mVector3& centre) {
    centre = transform.m_pos;
    volume = 0.0f;
    // The plane lies below the whole box, so the volume stays 0 and the centre stays at the box
    // position. With lo = -1 and hi = 1, a distance of -1 ends here and a distance of 1 takes the
    // fully submerged branch.
    if (plane.GetD() <= lo) return;
    mVector3 corners[8];
    mBox(-halfExtents, halfExtents).GetCorners(corners);
    if (plane.GetD() >= hi) {
        volume = 8.0f * halfExtents.x * halfExtents.y * halfExtents.z;
        // The tables hold bytes, which the clipper below takes directly, but AddPolyhedron is
        // given int arrays, so they are widened first.
        int indices[24], sizes[6];
        for (int i = 0; i < 24; ++i) indices[i] = BOX_INDICES[i];
        for (int i = 0; i < 6; ++i) sizes[i] = BOX_FACE_SIZES[i];
        surface.AddPolyhedron(corners, 8, indices, sizes, 6);
        return;
    }
    mPlane local;
    // The corners are in box space, so the plane is brought there too; the centroid is taken back
    // through the transform at the end.
    local.InverseTransform(plane, transform);
    eMassProperties properties;
    // When clipping yields nothing, the zero volume and box position set at the top remain as the
    // result.
    if (!ClipPolyhedronByPlane(local, corners, 8, BOX_INDICES, BOX_FACE_SIZES, 6, properties, &surface))
        return;
    volume = properties.GetVolume();
    centre.Transform(properties.GetCentroid(), transform);
}

void eBoxShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane, const mMatrix4& transform,
                                   float& volume, mVector3& centre) const {
    float lo, hi;
    GetProjectionInterval(plane.GetNormal(), transform, lo, hi);
    SubmergeBox(m_halfExtents, lo, hi, surface, plane, transform, volume, centre);
}

// Writes eight corners in the order of CORNER_SIGNS, as FACES and CornerWithSigns expect. This is
// not the order of mBox::GetCorners used in SubmergeBox. Corner 6 of an untransformed box with
// half extents 1, 2 and 3 is (-1, -2, -3).
void eBoxShape::GetCorners(const mMatrix4& transform, mVector3* corners) const {
    for (int k = 0; k < 8; ++k) {
        corners[k] = transform.m_pos;
        for (int i = 0; i < 3; ++i)
            corners[k].AddScaled(transform.m_rows[i], m_halfExtents[i] * float(CORNER_SIGNS[k][i]));
    }
}

// Finds the face, edge or corner lying farthest against the direction, whereas GetSupportPoint
// goes along it. The direction must have unit length, since its dot products with the box axes are
// compared with 1. Faces are tested first: a direction perpendicular to two axes is parallel to
// the third, so at most one near-zero product is left for the edge test.
void eBoxShape::GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                                  eCollisionSupport& feature) const {
    mVector3 corners[8];
    GetCorners(transform, corners);
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = direction.Dot(transform.m_rows[i]);
    for (int i = 0; i < 3; ++i) {
        if (mAbs(mAbs(d[i]) - 1.0f) > FACE_TOLERANCE) continue;
        // Picks the side facing away from the direction: with no rotation, (0, 1, 0) gives face 3,
        // the -y side.
        const int face = d[i] >= 0.0f ? 2 * i + 1 : 2 * i;
        feature.SetQuad(8, corners, FACES[face][0], FACES[face][1], FACES[face][2], FACES[face][3], face);
        return;
    }
    int against[3];
    for (int i = 0; i < 3; ++i) against[i] = -int(SignOf(d[i]));
    for (int c = 0; c < 3; ++c) {
        if (mAbs(d[c]) > FACE_TOLERANCE) continue;
        int signs[3] = {against[0], against[1], against[2]};
        // The edge runs along the perpendicular axis, so its ends differ only in this sign. With
        // no rotation, (0.6, 0.8, 0) gives signs -1, -1 on x and y, and the edge joins corners 6
        // and 5.
        signs[c] = -1;
        const int first = CornerWithSigns(signs[0], signs[1], signs[2]);
        signs[c] = 1;
        feature.SetEdge(8, corners, first, CornerWithSigns(signs[0], signs[1], signs[2]), -1);
        return;
    }
    // No axis is parallel or perpendicular to the direction, so a single corner is the extreme.
    feature.SetPoint(8, corners, CornerWithSigns(against[0], against[1], against[2]));
}

void eBoxShape::GetSupportPoint(const mVector3& direction, const mMatrix4& transform, mVector3& point) const {
    point = transform.m_pos;
    // Only the sign of each product matters, so the direction need not have unit length. A zero
    // product takes the positive side, so (0, 1, 0) on an unrotated box gives the corner with all
    // signs positive, not the middle of the face.
    for (int i = 0; i < 3; ++i)
        point.AddScaled(transform.m_rows[i], m_halfExtents[i] * SignOf(direction.Dot(transform.m_rows[i])));
}
