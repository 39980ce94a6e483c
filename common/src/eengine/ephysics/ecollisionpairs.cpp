/*
 * Decides whether two placed shapes touch, with one routine per pair of shape kinds, and fills a
 * result with contacts or, for some misses, a separating axis. Simple convex pairs feed candidate
 * axes to cAxes: a failed test ends the routine with false, otherwise the best axis so far is kept
 * and contacts are built from it. Shapes made of parts (multispheres, compounds, mesh chunks,
 * heightmap tiles) are split up; each part gets a fresh sub-result that is tagged with part
 * numbers, reversed where it runs the wrong way, and merged. Hulls with too many candidate axes go
 * to the GJK and EPA routine instead.
 */
#include "eengine/ephysics/ecollisionpairs.h"

#include "ccore/cassert.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/ecollisionepa.h"
#include "eengine/ephysics/ecollisiongjk.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/etriangleshape.h"
#include "mmath/mbox.h"
#include "mmath/mclosest.h"
#include "mmath/mlimits.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"

// Every routine runs inside a profiler scope named after itself.
#define PAIR_SCOPE(name)                  \
    static cProfileGroup s_profile(name); \
    cProfileScope scope(&s_profile)

namespace {

// Length at or below which a candidate axis is dropped. Cross products of nearly parallel edges
// shrink toward zero, and normalizing such a remnant would give a direction made of rounding
// noise.
constexpr float MIN_AXIS = 0.00001f;
// Budget of candidate axes for hull pairs. Each routine that uses it adds up its own candidates
// first and switches to the generic GJK or triangle path when the sum is above 24; a sum of
// exactly 24 still runs the axis tests.
constexpr int MAX_SAT_CANDIDATES = 24;
// Capacity of the stack arrays that hold a hull's rotated normals and edge directions.
constexpr int nMaxNormals = 256;
// Iteration cap handed to both CollisionGJK and CollisionEPA.
constexpr int GJK_ITERATIONS = 100;

// The running state of one separating-axis routine: A is its first shape, B its second.
struct cAxes {
    // Shapes and transforms are held by reference, so whatever is passed in, including a relative
    // or identity matrix, must be a named object that outlives this one.
    const eShape& a;
    const mMatrix4& ta;
    const eShape& b;
    const mMatrix4& tb;
    eCollisionResult& result;
    // Starts at the largest float so that the first real overlap can replace it. Contacts must not
    // be built while it still has this value, so a routine has to get at least one axis tested
    // before it finishes.
    float fBest = mFLOAT_MAX;
    mVector3 vAxis = mVector3::UnitZ();
    // Tells whether an axis really reached the interval test, which a true return from TestUnit
    // does not prove. Collision_CapsuleCapsule reads it to choose a fallback axis.
    bool bTested = false;

    // Both shapes' intervals by their projection operation.
    bool Test(const mVector3& axis) {
        // The axis is expected to have unit length, because the overlap measured along it is later
        // used as a contact depth. False means the intervals are apart and the caller must stop;
        // true means the pair may still touch.
        float minA, maxA, minB, maxB;
        a.GetProjectionInterval(axis, ta, minA, maxA);
        b.GetProjectionInterval(axis, tb, minB, maxB);
        bTested = true;
        return eCollision::TestAxis(minA, maxA, minB, maxB, axis, fBest, vAxis, result);
    }
    // Both boxes' intervals, without the virtual calls.
    bool TestBoxes(const mVector3& axis) {
        float minA, maxA, minB, maxB;
        // The qualified call binds straight to the box implementation and skips virtual dispatch,
        // which is correct only when both shapes really are boxes. Collision_BoxBox can run up to
        // 15 of these tests per pair.
        static_cast<const eBoxShape&>(a).eBoxShape::GetProjectionInterval(axis, ta, minA, maxA);
        static_cast<const eBoxShape&>(b).eBoxShape::GetProjectionInterval(axis, tb, minB, maxB);
        bTested = true;
        return eCollision::TestAxis(minA, maxA, minB, maxB, axis, fBest, vAxis, result);
    }
    // A candidate that is tested only when long enough to be an axis.
    bool TestUnit(mVector3 axis) { return axis.Normalize() <= MIN_AXIS || Test(axis); }
    // The two support features along the best axis, their contacts filed in the result; true.
    bool Finish(bool transform = false, const mMatrix4& matrix = mMatrix4::Identity()) {
        // GetSupportFeature yields the feature facing against the direction it is given. With
        // vAxis running from A to B, A is asked with the negated axis to get its side toward B,
        // and B with the axis itself to get its side toward A.
        eCollisionSupport fa, fb;
        mVector3 against;
        against.Negate(vAxis);
        a.GetSupportFeature(against, ta, fa);
        b.GetSupportFeature(vAxis, tb, fb);
        CollisionGenerateContact(fa, fb, result, vAxis, fBest, transform, matrix);
        return true;
    }
};

// Appends every contact of the sub-result.
void Merge(const eCollisionResult& from, eCollisionResult& into) {
    // Copies contacts and nothing else, so a separating axis held by a sub-result does not reach
    // the caller's result.
    for (int i = 0; i < from.nContacts; ++i) into.AddContact(from.contacts[i]);
}

// Returns by value so that cross products can be nested inside a TestUnit call.
mVector3 Cross(const mVector3& a, const mVector3& b) {
    mVector3 out;
    out.Cross(a, b);
    return out;
}

mVector3 Closest(const mVector3& a, const mVector3& b, const mVector3& p) {
    mVector3 out;
    ClosestPointOnSegment(a, b, p, out);
    return out;
}

// The capsule's positive end, then its negative end.
void CapsuleEnds(const eCapsuleShape& capsule, const mMatrix4& t, mVector3* ends) {
    // The capsule's long axis is row 2 of its transform. At position (0,0,5) without rotation and
    // with half height 2, the ends are (0,0,7) and (0,0,3). These are the segment's ends, without
    // the radius.
    ends[0].SetAddScaled(t.m_pos, t.m_rows[2], capsule.GetHalfHeight());
    ends[1].SetAddScaled(t.m_pos, t.m_rows[2], -capsule.GetHalfHeight());
}

// Sphere q of a multisphere at the multisphere's pose.
struct cSphereOf {
    eSphereShape shape;
    mMatrix4 transform;
    cSphereOf(const eMultiSphereShape& multi, int q, const mMatrix4& t) : transform(t) {
        // Sphere centres are read as offsets along the multisphere's local z; x and y are not
        // used. A centre with z 1.5 in an unrotated multisphere at (0,0,4) lands at (0,0,5.5). The
        // rotation is kept from the parent.
        const mSphere& s = multi.GetSphere(q);
        shape.SetRadius(s.GetRadius());
        transform.m_pos.AddScaled(t.m_rows[2], s.GetCenter().z);
    }
};

// A compound child's world transform.
mMatrix4 ChildTransform(const eShape& child, const mMatrix4& compound) {
    mMatrix4 out;
    // The local transform is the left factor: points are treated as row vectors, so the child is
    // first placed inside the compound and then moved with it.
    out.Multiply(child.GetLocalTransform(), compound);
    return out;
}

// These seven casts are unchecked. The caller has to pass a shape of the matching class, which
// each pair routine relies on for its own argument positions.
const eConvexHullShape& Hull(const eShape& s) { return static_cast<const eConvexHullShape&>(s); }
const eCompoundShape& Compound(const eShape& s) { return static_cast<const eCompoundShape&>(s); }
const eMultiSphereShape& Multi(const eShape& s) { return static_cast<const eMultiSphereShape&>(s); }
const eCapsuleShape& Capsule(const eShape& s) { return static_cast<const eCapsuleShape&>(s); }
const eBoxShape& Box(const eShape& s) { return static_cast<const eBoxShape&>(s); }
const eMeshShape& Mesh(const eShape& s) { return static_cast<const eMeshShape&>(s); }
const eHeightmapShape& Heightmap(const eShape& s) { return static_cast<const eHeightmapShape&>(s); }

// How a compound routine marks a child's contacts.
enum eWord { WORD_CHILD, WORD_KEEP };

// X against a child: normals from X to the child. A generic X (a triangle shape never takes the
// first place of Collide) is asked from the child's side and reversed.
bool CollideChild(const eShape& x, const eShape& child, const mMatrix4& tx, const mMatrix4& tc, bool generic,
                  eCollisionResult& sub) {
    // The zeros are the sub-shape indices of both sides, since neither x nor the child is being
    // addressed by chunk or tile here.
    if (!generic) return x.Collide(child, 0, 0, tx, tc, sub);
    // Asking from the child's side swaps the transforms as well, so the contacts run from the
    // child to x until Reverse turns them round. Reverse also runs after a miss, where the caller
    // throws the sub-result away.
    const bool touching = child.Collide(x, 0, 0, tc, tx, sub);
    sub.Reverse();
    return touching;
}

// X against each child of C; without a touching child, a separating axis against C's bounds.
bool CompoundScheme(const eShape& x, const eShape& compound, const mMatrix4& tx, const mMatrix4& tc,
                    eCollisionResult& result, eWord word, bool generic = false) {
    // There is no early exit on a hit: the remaining children are still tested so that the
    // contacts of several touching children end up in one result.
    const eCompoundShape& c = Compound(compound);
    bool hit = false;
    for (int i = 0; i < c.GetChildCount(); ++i) {
        const eShape* child = c.GetChild(i);
        // An empty child slot is skipped without renumbering, so the index stored with a contact
        // stays the child's slot in the compound.
        if (!child) continue;
        // A fresh sub-result per child keeps the numbering and reversal below from touching
        // contacts already merged from earlier children.
        eCollisionResult sub;
        if (!CollideChild(x, *child, tx, ChildTransform(*child, tc), generic, sub)) continue;
        hit = true;
        // The index is stored in one byte, so child slots from 0 to 255 stay distinguishable.
        if (word == WORD_CHILD) sub.SetSubShapes(0, uint8_t(i));
        Merge(sub, result);
    }
    if (hit) return true;
    // The bounds serve only to give the caller a separating axis; the answer is false either way.
    // When x lies inside the compound's box but between its children, no such axis exists and none
    // is recorded.
    eBoxShape box;
    mMatrix4 boxTransform;
    c.GetBoundingBox(tc, box, boxTransform);
    mVector3 axis;
    if (eCollision::FindSeparatingAxis(x, box, tx, boxTransform, axis)) result.SetSeparated(axis);
    return false;
}

// One triangle of a mesh chunk in the mesh's frame.
struct cMeshTriangle {
    mVector3 v[3];
    mVector3 n;
    int nFlags;
};

// The chunk of the sub-index, or null when it is past the groups or its box misses the shape's box.
const eMeshShape::Group* MeshChunk(const eMeshShape& mesh, uint32_t subIndex, const mBox& box) {
    // The sub-index selects a group of triangles, not a single triangle. The box passed in must
    // already be in the mesh's frame, since it is compared directly with the group's stored box.
    const eMeshShape::Group* group = mesh.GetGroup(subIndex);
    if (!group) return nullptr;
    const mBox& g = mesh.GetBox(group->nBox);
    // The comparisons are strict, so boxes that merely touch count as overlapping. With a group
    // starting at x = 3 and a shape box ending at x = 3, 3 > 3 is false and the chunk is kept.
    const bool apart = g.m_min.x > box.m_max.x || g.m_min.y > box.m_max.y || g.m_min.z > box.m_max.z ||
                       g.m_max.x < box.m_min.x || g.m_max.y < box.m_min.y || g.m_max.z < box.m_min.z;
    return apart ? nullptr : group;
}

// Calls visit(triangle, position in chunk) for each triangle of the chunk that overlaps the shape's
// box and does not have the shape's position behind it (triangles are one-sided).
template <class Visit>
void ForChunkTriangles(const eMeshShape& mesh, const eMeshShape::Group& group, const mMatrix4& relative,
                       const mBox& box, Visit visit) {
    // nCount carries more than the count, so it has to be masked before it can serve as a loop
    // limit.
    const int count = group.nCount & eMeshShape::GROUP_COUNT_MASK;
    for (int j = 0; j < count; ++j) {
        const int index = group.nFirst + j;
        // Ends the walk when the group's range runs past the mesh's triangle array, so no vertices
        // or planes are read beyond it.
        if (index >= mesh.GetNumTriangles()) return;
        cMeshTriangle t;
        mesh.GetTriangleVertices(index, t.v);
        const mPlane& plane = mesh.GetPlane(mesh.GetTriangle(index).nPlane);
        t.n = plane.GetNormal();
        t.nFlags = mesh.GetTriangle(index).nFlags;
        // The second test is the signed distance of the shape's position from the triangle's
        // plane. For a plane at z = 2 facing up, a position at z = 1.5 gives -0.5 and the triangle
        // is skipped, while a position exactly on the plane gives 0 and is kept. It looks at the
        // position alone, not at the shape's extent.
        if (!eCollision::TriangleOverlapsBox(t.v, box) || t.n.Dot(relative.m_pos) - plane.GetD() < 0.0f)
            continue;
        // Passes the position within the chunk rather than the mesh-wide index; the callers store
        // it in one byte of the contact.
        visit(t, j);
    }
}

// Calls visit(triangle, number in the cell) for each triangle of the heightmap's tile that overlaps
// the shape's box and does not have the shape's position behind it; false when the shape has no
// heightmap data or the tile none.
template <class Visit>
bool ForCellTriangles(const eHeightmapShape& heightmap, uint32_t subIndex, const mMatrix4& relative,
                      const mBox& box, Visit visit) {
    // Receives the vertices of the whole tile; the triangles then pick from it three indices at a
    // time, so triangle k uses indices 3k to 3k + 2.
    mVector3 verts[eHeightmapShape::TILE_SAMPLES];
    const uint16_t* indices = nullptr;
    const int count = heightmap.GetTileTriangles(subIndex, verts, indices);
    for (int k = 0; k < count; ++k) {
        cMeshTriangle t;
        for (int i = 0; i < 3; ++i) t.v[i] = verts[indices[3 * k + i]];
        mVector3 ab, ac;
        ab.Sub(t.v[1], t.v[0]);
        ac.Sub(t.v[2], t.v[0]);
        // The winding decides which side is the front. Vertices (0,0,0), (1,0,0), (0,1,0) give ab
        // = (1,0,0) and ac = (0,1,0), so the normal is (0,0,1) and shapes above the triangle are
        // visited.
        t.n = Cross(ab, ac);
        t.n.Normalize();
        // Tile triangles carry no flags of their own, so all of them get the same constant set.
        t.nFlags = eHeightmapShape::EDGE_FLAGS;
        // The plane's offset is taken from vertex 0, since there is no stored plane here as there
        // is for a mesh.
        if (!eCollision::TriangleOverlapsBox(t.v, box) || t.n.Dot(relative.m_pos) - t.n.Dot(t.v[0]) < 0.0f)
            continue;
        visit(t, k);
    }
    // True says that the tile had triangles, even if every one of them was skipped. Whether
    // something touched has to be read from the contacts.
    return count > 0;
}

// Calls each(relative, box, visit) of a triangle source with the visit of the triangle scheme:
// test(relative, triangle, best, axis, scratch, edges) is the routine's triangle test; X's support
// feature is taken under the relative transform, the triangle's by feature().
template <class Each, class Test>
bool TriangleScheme(const eShape& x, const mMatrix4& tx, const mMatrix4& tm, eCollisionResult& result,
                    Each each, Test test) {
    // X's pose as seen from the triangle source. Working in that frame leaves the triangles
    // untransformed, so only X moves, and contacts are taken to world space at the end.
    mMatrix4 relative;
    relative.SetRelative(tx, tm);
    mBox box;
    x.ComputeAABB(box, relative);
    const bool any = each(relative, box, [&](const cMeshTriangle& t, int j) {
        // Each triangle starts its own search with its normal as the initial axis. Sharing the
        // best overlap between triangles would let one triangle's shallow axis decide the contacts
        // of another.
        float best = mFLOAT_MAX;
        mVector3 axis = t.n, edges[3];
        eCollisionResult sub;
        // On a miss the sub-result is dropped along with any separation written into it: being
        // apart from one triangle says nothing about the others in the chunk.
        if (!test(relative, t, best, axis, sub, edges)) return;
        eCollisionSupport fx, ft;
        mVector3 against;
        against.Negate(axis);
        x.GetSupportFeature(against, relative, fx);
        // Has to follow the test, which is given the edges array before this call uses it. The
        // edge flags take part in the choice of feature, and a feature may come back empty, in
        // which case the triangle adds no contact.
        eMeshShape::GetTriangleFeature(t.v, edges, t.n, t.nFlags, axis, ft);
        if (ft.nCount == 0) return;
        // The true flag and tm make the contact generator bring the points and the axis from the
        // source's frame to world space.
        CollisionGenerateContact(fx, ft, sub, axis, best, true, tm);
        sub.SetSubShapes(0, uint8_t(j));
        Merge(sub, result);
    });
    // The count includes contacts that were in the result before the call, so the result must come
    // in empty for the answer to mean that this pair touches. Routines that go through parts meet
    // this by passing a new sub-result each time.
    return any && result.GetNumContacts() > 0;
}

// The triangle scheme over one mesh chunk.
template <class Test>
bool MeshScheme(const eShape& x, const eShape& meshShape, uint32_t subIndex, const mMatrix4& tx,
                const mMatrix4& tm, eCollisionResult& result, Test test) {
    const eMeshShape& mesh = Mesh(meshShape);
    return TriangleScheme(
        x, tx, tm, result,
        [&](const mMatrix4& relative, const mBox& box, auto visit) {
            // A missing or distant chunk returns false before any triangle is fetched. Otherwise
            // true is returned even if no triangle passes the filters, and the scheme decides by
            // its contact count.
            const eMeshShape::Group* group = MeshChunk(mesh, subIndex, box);
            if (!group) return false;
            ForChunkTriangles(mesh, *group, relative, box, visit);
            return true;
        },
        test);
}

// The triangle scheme over one heightmap tile.
template <class Test>
bool HeightmapScheme(const eShape& x, const eShape& heightmap, uint32_t subIndex, const mMatrix4& tx,
                     const mMatrix4& th, eCollisionResult& result, Test test) {
    return TriangleScheme(
        x, tx, th, result,
        [&](const mMatrix4& relative, const mBox& box, auto visit) {
            return ForCellTriangles(Heightmap(heightmap), subIndex, relative, box, visit);
        },
        test);
}

// Each sphere q of the multisphere through call(sphere, transform, sub), which fills a sub-result
// and answers whether it touched; the sub-result gets the word (0, q) and is reversed.
template <class Call>
bool EachSphere(const eShape& multiShape, const mMatrix4& tm, eCollisionResult& result, Call call) {
    // The call must leave contacts that run from the other shape's side, because the reversal
    // below is unconditional. Collision_ShapeMultiSphere, for instance, asks the sphere to collide
    // with A, and reversing gives contacts from A to the sphere.
    const eMultiSphereShape& multi = Multi(multiShape);
    bool hit = false;
    for (int q = 0; q < multi.GetSphereCount(); ++q) {
        cSphereOf sphere(multi, q, tm);
        eCollisionResult sub;
        // A sphere that misses contributes nothing, and no separating axis is passed on for the
        // multisphere as a whole.
        if (!call(sphere.shape, sphere.transform, sub)) continue;
        hit = true;
        sub.SetSubShapes(0, uint8_t(q));
        sub.Reverse();
        Merge(sub, result);
    }
    return hit;
}

// The hull's separating-axis routine against a shape given in the hull's frame: its face normals,
// then extra(axes) for the pair's own candidates; the contacts come back to world space.
template <class Extra>
bool HullFrameScheme(const eShape& x, const eShape& hullShape, const mMatrix4& tx, const mMatrix4& th,
                     eCollisionResult& result, bool boxRows, Extra extra) {
    // Staying in the hull's frame lets its normals, vertices and edges be used as stored; only the
    // other shape has to be moved. The hull itself is therefore projected with the identity
    // matrix.
    const eConvexHullShape& hull = Hull(hullShape);
    mMatrix4 relative;
    relative.SetRelative(tx, th);
    const mMatrix4 identity = mMatrix4::Identity();
    cAxes axes{x, relative, hull, identity, result};
    // For a box, the three rows of its relative transform are its face normals. Other shapes pass
    // false and bring their own directions through extra.
    if (boxRows)
        for (int k = 0; k < 3; ++k)
            if (!axes.Test(relative.m_rows[k])) return false;
    for (int i = 0; i < hull.GetNormalCount(); ++i)
        if (!axes.Test(hull.GetNormal(i))) return false;
    // False from extra means one of its axes separates the pair. Axes skipped as too short must
    // count as true there, which TestUnit already does.
    if (!extra(axes, relative)) return false;
    // This does the work of cAxes::Finish with two differences: the hull answers through its local
    // support function, needing no transform, and the contacts are carried to world space by th.
    eCollisionSupport fx, fh;
    mVector3 against;
    against.Negate(axes.vAxis);
    x.GetSupportFeature(against, relative, fx);
    hull.GetLocalSupportFeature(axes.vAxis, fh);
    CollisionGenerateContact(fx, fh, result, axes.vAxis, axes.fBest, true, th);
    return true;
}

// The hull's vertex and edge axes toward a point p (in the hull's frame).
bool PointAxes(cAxes& axes, const eConvexHullShape& hull, const mVector3& p) {
    for (int e = 0; e < hull.GetEdgeCount(); ++e) {
        const mVector3 &a = hull.GetVertex(hull.GetEdge(e).nA), &b = hull.GetVertex(hull.GetEdge(e).nB);
        mVector3 ab, ap, n;
        ab.Sub(b, a);
        ap.Sub(p, a);
        // The double cross product gives the part of ap at right angles to the edge. With a =
        // (0,0,0), b = (2,0,0) and p = (1,3,0), n becomes (0,0,1) and n x ab is (0,2,0), pointing
        // from the edge's line straight at p.
        n = Cross(ab, ap);
        n.Normalize();
        if (!axes.TestUnit(Cross(n, ab))) return false;
    }
    for (int v = 0; v < hull.GetVertexCount(); ++v) {
        mVector3 axis;
        // Covers the case where a corner is the hull's nearest feature to p. A point sitting on
        // the vertex gives a zero vector, which TestUnit skips.
        axis.Sub(p, hull.GetVertex(v));
        if (!axes.TestUnit(axis)) return false;
    }
    return true;
}

// The hull's face normals and edge directions rotated into the other shape's frame, once per call.
void RotateHullAxes(const eConvexHullShape& h, const mMatrix4& relative, mVector3* normals, mVector3* edges) {
    // The asserts ask for counts strictly below the capacity, and the loops are capped as well, so
    // the arrays are not overrun whatever the asserts do in a given build.
    cASSERTEXPR(h.GetNormalCount() < nMaxNormals, "nFacesA < nMaxNormals", nullptr);
    cASSERTEXPR(h.GetEdgeDirectionCount() < nMaxNormals, "nEdgesA < nMaxNormals", nullptr);
    // Directions are rotated without translation. Both output arrays need room for nMaxNormals
    // entries.
    for (int i = 0; i < h.GetNormalCount() && i < nMaxNormals; ++i)
        normals[i].Rotate(h.GetNormal(i), relative);
    for (int i = 0; i < h.GetEdgeDirectionCount() && i < nMaxNormals; ++i)
        edges[i].Rotate(h.GetEdgeDirection(i), relative);
}

}  // namespace

// ---- generic ------------------------------------------------------------------------------------

bool Collision_ShapeShape(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                          eCollisionResult& result) {
    PAIR_SCOPE("Collision_ShapeShape");
    mVector3 simplex[4], direction;
    int count, iterations;
    // A miss leaves GJK's last direction, which is recorded as the separating axis unless it is
    // the zero vector, which would name no direction.
    if (!CollisionGJK(a, b, ta, tb, GJK_ITERATIONS, simplex, &direction, count, iterations)) {
        if (direction.LengthSq() > 0.0f) result.SetSeparated(direction);
        return false;
    }
    // EPA grows its polytope from a tetrahedron, so it needs all four simplex points. With fewer,
    // the pair is reported as not touching and no contact is filed.
    cASSERTEXPR(count == 4, "nSimplex == 4", nullptr);
    if (count != 4) return false;
    mVector3 n, against;
    float depth;
    CollisionEPA(a, b, ta, tb, simplex, n, depth, GJK_ITERATIONS, iterations);
    // The normal filed with the contact is EPA's n negated, so it runs from b to a. That is why
    // Collision_BoxConvex and Collision_ConvexConvex swap their shapes when they call this
    // routine, and why the triangle goes first in the mesh and heightmap versions.
    against.Negate(n);
    eCollisionSupport fa, fb;
    a.GetSupportFeature(against, ta, fa);
    b.GetSupportFeature(n, tb, fb);
    CollisionGenerateContact(fa, fb, result, against, depth, false, mMatrix4::Identity());
    return true;
}

bool Collision_ShapeMultiSphere(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                                eCollisionResult& result) {
    PAIR_SCOPE("Collision_ShapeMultiSphere");
    return EachSphere(b, tb, result,
                      [&](const eSphereShape& sphere, const mMatrix4& ts, eCollisionResult& sub) {
                          // The sphere is the one asked, so its own dispatch picks the routine for
                          // whatever kind of shape a is.
                          return sphere.Collide(a, 0, 0, ts, ta, sub);
                      });
}

bool Collision_ShapeCompound(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                             eCollisionResult& result) {
    PAIR_SCOPE("Collision_ShapeCompound");
    // The generic flag makes each child do the asking, with a as the argument, and the nested
    // call's sub-shape numbers are kept.
    return CompoundScheme(a, b, ta, tb, result, WORD_KEEP, true);
}

bool Collision_ShapeMesh(const eShape& a, const eShape& meshShape, uint32_t subIndex, const mMatrix4& ta,
                         const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_ShapeMesh");
    const eMeshShape& mesh = Mesh(meshShape);
    mMatrix4 relative;
    relative.SetRelative(ta, tb);
    mBox box;
    a.ComputeAABB(box, relative);
    const eMeshShape::Group* group = MeshChunk(mesh, subIndex, box);
    if (!group) return false;
    const mMatrix4 identity = mMatrix4::Identity();
    // Wraps each surviving triangle in a temporary shape and runs the generic routine on it. Both
    // shapes are in the mesh's frame, so the triangle's transform is the identity.
    ForChunkTriangles(mesh, *group, relative, box, [&](const cMeshTriangle& t, int j) {
        eTriangleShape triangle;
        triangle.SetVertices(t.v[0], t.v[1], t.v[2]);
        triangle.SetEdgeFlags(t.nFlags);
        eCollisionResult sub;
        if (!Collision_ShapeShape(triangle, a, identity, relative, sub)) return;
        // The contacts were computed in the mesh's frame and must be brought to world space before
        // they join the others.
        sub.Transform(tb);
        sub.SetSubShapes(0, uint8_t(j));
        Merge(sub, result);
    });
    // Judged by the contact count, so the result must be empty on entry.
    return result.GetNumContacts() > 0;
}

bool Collision_ShapeHeightmap(const eShape& a, const eShape& heightmapShape, uint32_t subIndex,
                              const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_ShapeHeightmap");
    const eHeightmapShape& heightmap = Heightmap(heightmapShape);
    // Leaves before the relative transform and bounds are computed when there are no samples to
    // test against.
    if (!heightmap.HasData()) return false;
    mMatrix4 relative;
    relative.SetRelative(ta, tb);
    mBox box;
    a.ComputeAABB(box, relative);
    const mMatrix4 identity = mMatrix4::Identity();
    // The return value is not needed: a tile without triangles adds no contacts, and the count
    // below then gives false.
    ForCellTriangles(heightmap, subIndex, relative, box, [&](const cMeshTriangle& t, int k) {
        eTriangleShape triangle;
        triangle.SetVertices(t.v[0], t.v[1], t.v[2]);
        triangle.SetEdgeFlags(t.nFlags);
        eCollisionResult sub;
        if (!Collision_ShapeShape(triangle, a, identity, relative, sub)) return;
        sub.Transform(tb);
        sub.SetSubShapes(0, uint8_t(k));
        Merge(sub, result);
    });
    return result.GetNumContacts() > 0;
}

// ---- spheres ------------------------------------------------------------------------------------

bool Collision_BoxSphere(const eShape& box, const eShape& sphere, const mMatrix4& ta, const mMatrix4& tb,
                         eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxSphere");
    cAxes axes{box, ta, sphere, tb, result};
    mVector3 axis;
    // One axis is enough for a sphere: the direction between its centre and the nearest part of
    // the box, whether that is a face, an edge or a corner.
    eCollision::GetBoxVoronoiAxis(Box(box), ta, tb.m_pos, axis);
    return axes.Test(axis) && axes.Finish();
}

bool Collision_SphereSphere(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                            eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereSphere");
    cAxes axes{a, ta, b, tb, result};
    mVector3 axis;
    axis.Sub(tb.m_pos, ta.m_pos);
    // Concentric spheres push apart along z.
    if (axis.Normalize() == 0.0f) axis = mVector3::UnitZ();
    return axes.Test(axis) && axes.Finish();
}

bool Collision_SphereMultiSphere(const eShape& sphere, const eShape& multi, const mMatrix4& ta,
                                 const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereMultiSphere");
    return EachSphere(multi, tb, result,
                      [&](const eSphereShape& s, const mMatrix4& ts, eCollisionResult& sub) {
                          // CollideWithSphere on the first sphere gives contacts from s to it; the
                          // reversal in EachSphere turns them into contacts from the first shape
                          // to the multisphere.
                          return sphere.CollideWithSphere(s, 0, 0, ta, ts, sub);
                      });
}

bool Collision_SphereCapsule(const eShape& sphere, const eShape& capsule, const mMatrix4& ta,
                             const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereCapsule");
    cAxes axes{sphere, ta, capsule, tb, result};
    mVector3 ends[2], axis;
    CapsuleEnds(Capsule(capsule), tb, ends);
    // Points from the sphere's centre to the nearest point of the capsule's segment. With the
    // centre at (3,0,1) and ends at (0,0,2) and (0,0,-2), the nearest point is (0,0,1) and the
    // axis is (-3,0,0).
    axis.Sub(Closest(ends[0], ends[1], ta.m_pos), ta.m_pos);
    // When the centre lies on the segment the first axis is too short and skipped. The capsule's
    // own direction is tested unconditionally, so a best axis exists before Finish.
    if (!axes.TestUnit(axis) || !axes.Test(tb.m_rows[2])) return false;
    return axes.Finish();
}

bool Collision_SphereConvex(const eShape& sphere, const eShape& hull, const mMatrix4& ta, const mMatrix4& tb,
                            eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereConvex");
    return HullFrameScheme(sphere, hull, ta, tb, result, false, [&](cAxes& axes, const mMatrix4& relative) {
        // The sphere is symmetric, so beyond the hull's face normals only the directions from
        // edges and vertices to its centre matter. In the hull's frame that centre is
        // relative.m_pos.
        return PointAxes(axes, Hull(hull), relative.m_pos);
    });
}

bool Collision_SphereCompound(const eShape& sphere, const eShape& compound, const mMatrix4& ta,
                              const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereCompound");
    return CompoundScheme(sphere, compound, ta, tb, result, WORD_CHILD);
}

bool Collision_SphereMesh(const eShape& sphere, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                          const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereMesh");
    return MeshScheme(sphere, mesh, subIndex, ta, tb, result,
                      [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                          eCollisionResult& sub, mVector3* edges) {
                          // The transform r is the sphere's pose in the mesh's frame, the same
                          // frame as the triangle's vertices and normal.
                          return eCollision::TestTriangleSphere(t.v, t.n, sphere, r, best, axis, sub, edges);
                      });
}

bool Collision_SphereHeightmap(const eShape& sphere, const eShape& heightmap, uint32_t subIndex,
                               const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_SphereHeightmap");
    return HeightmapScheme(sphere, heightmap, subIndex, ta, tb, result,
                           [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                               eCollisionResult& sub, mVector3* edges) {
                               return eCollision::TestTriangleSphere(t.v, t.n, sphere, r, best, axis, sub,
                                                                     edges);
                           });
}

// ---- boxes and capsules -------------------------------------------------------------------------

// The direction that makes a box's support feature its face most nearly facing against d, however
// far from parallel.
mVector3 FaceDirection(const mVector3& d, const mMatrix4& transform) {
    // Picks the row with the largest absolute dot product, then its sign. For an unrotated box and
    // d = (0.1, 0, -0.99) the dots are 0.1, 0 and -0.99, so row 2 wins and the result is (0,0,-1).
    // On a tie the lower row stays.
    int best = 0;
    float dots[3];
    for (int i = 0; i < 3; ++i) {
        dots[i] = d.Dot(transform.m_rows[i]);
        if (mAbs(dots[i]) > mAbs(dots[best])) best = i;
    }
    mVector3 out;
    out.SetScaled(transform.m_rows[best], dots[best] >= 0.0f ? 1.0f : -1.0f);
    return out;
}

// The other box's nearest face clipped by the reference face (A's when faceA), its points below
// that face filed as contacts from A to B, each with its own depth; false, filing nothing, unless
// that finds more points than the other box's corner or edge.
bool ClipIncidentFace(cAxes& axes, bool faceA, const eCollisionSupport& fa, const eCollisionSupport& fb) {
    const eCollisionSupport& reference = faceA ? fa : fb;
    // The number of points the plain support feature would give, one for a corner and two for an
    // edge. Clipping has to beat this to be used.
    const int single = (faceA ? fb : fa).GetCount();
    eCollisionSupport incident;
    // Direction from the reference box to the other one. The best axis runs from A to B, so it is
    // negated when B holds the reference face.
    mVector3 toward = axes.vAxis;
    if (!faceA) toward.NegateSelf();
    (faceA ? axes.b : axes.a)
        .GetSupportFeature(FaceDirection(toward, faceA ? axes.tb : axes.ta), faceA ? axes.tb : axes.ta,
                           incident);
    eCollisionFeatureContact found[eCollision::MAX_FEATURE_CONTACTS];
    const int n = eCollision::ClipPolygonContacts(reference, incident, -1, found);
    eCollisionResult& result = axes.result;
    int kept = 0, deepest = 0;
    float depths[eCollision::MAX_FEATURE_CONTACTS];
    for (int i = 0; i < n; ++i) {
        // vPointA lies on the reference face, vPointB on the incident one.
        mVector3 gap;
        gap.Sub(found[i].vPointA, found[i].vPointB);
        // Positive when the incident point has sunk behind the reference face. With toward =
        // (0,0,1), a reference point at z = 1 and an incident point at z = 0.8, the gap is 0.2 and
        // so is the depth; an incident point at z = 1.1 gives -0.1 and is dropped. A depth of
        // exactly zero is kept.
        const float depth = gap.Dot(toward);
        if (depth < 0.0f) continue;
        depths[kept] = depth;
        // Packs the kept points to the front of the same array. kept never exceeds i, so no point
        // is overwritten before it has been read.
        found[kept] = found[i];
        if (depth > depths[deepest]) deepest = kept;
        ++kept;
    }
    // Nothing has been added to the result up to here, which lets the caller fall back to the
    // ordinary contact generation.
    if (kept <= single) return false;
    // From the deepest on, in winding order: the first contact carries the pair's overlap.
    for (int k = 0; k < kept; ++k) {
        // Rotates the order without changing the winding: with four points and the deepest at 2,
        // they are filed as 2, 3, 0, 1.
        const int i = (deepest + k) % kept;
        eCollisionContact c;
        c.vNormal = axes.vAxis;
        // Clipping names its points by reference and incident face, not by box. When B is the
        // reference, the points and the two halves of the key are swapped so that A's data stays
        // on A's side.
        c.vPointA = faceA ? found[i].vPointA : found[i].vPointB;
        c.vPointB = faceA ? found[i].vPointB : found[i].vPointA;
        c.fDepth = depths[i];
        c.key = found[i].key;
        if (!faceA) c.key.Set(found[i].key.GetFeatureB(), found[i].key.GetFeatureA());
        result.AddContact(c);
    }
    return true;
}

// Contacts of two boxes along the best axis. A box tilted on the other's face would meet it with
// one corner or edge alone (a face is a feature only within 0.00005 of parallel), so it would rock
// on that point: its nearest face is clipped by the other's face instead, and every corner that
// reaches below that face is kept, when that finds more than the corner or edge did.
bool FinishBoxes(cAxes& axes) {
    eCollisionSupport fa, fb;
    mVector3 against;
    against.Negate(axes.vAxis);
    axes.a.GetSupportFeature(against, axes.ta, fa);
    axes.b.GetSupportFeature(axes.vAxis, axes.tb, fb);
    const bool faceA = fa.nType == eCollisionSupport::TYPE_FACE;
    // Clipping applies when exactly one of the two features is a face. Two faces, or two features
    // without a face, go to the general contact generator, as does a clip that found too few
    // points.
    if (faceA != (fb.nType == eCollisionSupport::TYPE_FACE) && ClipIncidentFace(axes, faceA, fa, fb))
        return true;
    CollisionGenerateContact(fa, fb, axes.result, axes.vAxis, axes.fBest, false, mMatrix4::Identity());
    return true;
}

bool Collision_BoxBox(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                      eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxBox");
    cAxes axes{a, ta, b, tb, result};
    // The six face normals come before the nine edge pairs: they are ready-made unit vectors, so a
    // pair separated along one of them leaves before any cross product is formed. Together that is
    // 3 + 3 + 9 = 15 candidates.
    for (int k = 0; k < 3; ++k)
        if (!axes.TestBoxes(ta.m_rows[k])) return false;
    for (int l = 0; l < 3; ++l)
        if (!axes.TestBoxes(tb.m_rows[l])) return false;
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) {
            mVector3 axis = Cross(ta.m_rows[k], tb.m_rows[l]);
            // Parallel edges give a cross product of nearly zero length and are passed over.
            if (axis.Normalize() > MIN_AXIS && !axes.TestBoxes(axis)) return false;
        }
    return FinishBoxes(axes);
}

bool Collision_BoxMultiSphere(const eShape& box, const eShape& multi, const mMatrix4& ta, const mMatrix4& tb,
                              eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxMultiSphere");
    return EachSphere(multi, tb, result,
                      [&](const eSphereShape& s, const mMatrix4& ts, eCollisionResult& sub) {
                          return box.CollideWithSphere(s, 0, 0, ta, ts, sub);
                      });
}

bool Collision_BoxCapsule(const eShape& box, const eShape& capsule, const mMatrix4& ta, const mMatrix4& tb,
                          eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxCapsule");
    cAxes axes{box, ta, capsule, tb, result};
    for (int i = 0; i < 3; ++i)
        if (!axes.TestUnit(Cross(ta.m_rows[i], tb.m_rows[2]))) return false;
    mVector3 ends[2];
    CapsuleEnds(Capsule(capsule), tb, ends);
    // The capsule's ends are treated like sphere centres, each with its own axis from the box.
    // These go through Test directly, so two axes are tested even when all the cross products were
    // skipped.
    for (const mVector3& end : ends) {
        mVector3 axis;
        eCollision::GetBoxVoronoiAxis(Box(box), ta, end, axis);
        if (!axes.Test(axis)) return false;
    }
    return axes.Finish();
}

bool Collision_BoxConvex(const eShape& box, const eShape& hull, const mMatrix4& ta, const mMatrix4& tb,
                         eCollisionResult& result) {
    const eConvexHullShape& h = Hull(hull);
    // Counts the hull's face normals, three box edges times its edge directions, and the three box
    // normals. Six normals and three directions give 6 + 9 + 3 = 18 and stay here; eight and six
    // give 8 + 18 + 3 = 29 and go to GJK. The check precedes the profiler scope, so that time is
    // booked under the generic routine.
    if (h.GetNormalCount() + 3 * h.GetEdgeDirectionCount() + 3 > MAX_SAT_CANDIDATES)
        return Collision_ShapeShape(hull, box, tb, ta, result);
    PAIR_SCOPE("Collision_BoxConvex");
    return HullFrameScheme(box, hull, ta, tb, result, true, [&](cAxes& axes, const mMatrix4& relative) {
        // The hull's edge directions are already in its own frame, and the box's rows come from
        // the relative transform, so both factors match.
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < h.GetEdgeDirectionCount(); ++l)
                if (!axes.TestUnit(Cross(relative.m_rows[k], h.GetEdgeDirection(l)))) return false;
        return true;
    });
}

bool Collision_BoxCompound(const eShape& box, const eShape& compound, const mMatrix4& ta, const mMatrix4& tb,
                           eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxCompound");
    return CompoundScheme(box, compound, ta, tb, result, WORD_CHILD);
}

bool Collision_CapsuleCapsule(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                              eCollisionResult& result) {
    PAIR_SCOPE("Collision_CapsuleCapsule");
    cAxes axes{a, ta, b, tb, result};
    // The common perpendicular of the two axes decides when the closest points lie inside both
    // segments. Parallel capsules give a zero vector here, which is skipped.
    if (!axes.TestUnit(Cross(ta.m_rows[2], tb.m_rows[2]))) return false;
    mVector3 ea[2], eb[2];
    CapsuleEnds(Capsule(a), ta, ea);
    CapsuleEnds(Capsule(b), tb, eb);
    mVector3 candidates[4];
    // If the closest points are not both inside the segments, one of them is an end. So each of
    // the four ends is paired with its nearest point on the other capsule and the shortest of the
    // connections is tested.
    candidates[0].Sub(Closest(ea[0], ea[1], eb[0]), eb[0]);
    candidates[1].Sub(Closest(ea[0], ea[1], eb[1]), eb[1]);
    candidates[2].Sub(Closest(eb[0], eb[1], ea[0]), ea[0]);
    candidates[3].Sub(Closest(eb[0], eb[1], ea[1]), ea[1]);
    int shortest = 0;
    for (int i = 1; i < 4; ++i)
        if (candidates[i].LengthSq() < candidates[shortest].LengthSq()) shortest = i;
    if (!axes.TestUnit(candidates[shortest])) return false;
    // Crossing axes that meet leave no candidate: the line between the centres stands in.
    if (!axes.bTested) {
        mVector3 axis;
        axis.Sub(tb.m_pos, ta.m_pos);
        // The second bTested check is needed because TestUnit also returns true for coinciding
        // centres. Two capsules in exactly the same place have a zero cross product, zero
        // candidates and a zero centre line; A's row 0, at right angles to its long axis, then
        // provides the axis.
        if (!axes.TestUnit(axis) || (!axes.bTested && !axes.Test(ta.m_rows[0]))) return false;
    }
    return axes.Finish();
}

bool Collision_CapsuleConvex(const eShape& capsule, const eShape& hull, const mMatrix4& ta,
                             const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_CapsuleConvex");
    const eConvexHullShape& h = Hull(hull);
    return HullFrameScheme(capsule, hull, ta, tb, result, false, [&](cAxes& axes, const mMatrix4& relative) {
        // Edge directions crossed with the capsule's axis cover contact along its side; the two
        // PointAxes calls cover its round ends, with both ends computed in the hull's frame.
        for (int l = 0; l < h.GetEdgeDirectionCount(); ++l)
            if (!axes.TestUnit(Cross(h.GetEdgeDirection(l), relative.m_rows[2]))) return false;
        mVector3 ends[2];
        CapsuleEnds(Capsule(capsule), relative, ends);
        return PointAxes(axes, h, ends[0]) && PointAxes(axes, h, ends[1]);
    });
}

bool Collision_CapsuleCompound(const eShape& capsule, const eShape& compound, const mMatrix4& ta,
                               const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_CapsuleCompound");
    return CompoundScheme(capsule, compound, ta, tb, result, WORD_CHILD);
}

bool Collision_BoxMesh(const eShape& box, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                       const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxMesh");
    // The box's intervals along its own three rows are the same for all triangles of the call,
    // because the relative transform does not change. They are computed at the first triangle that
    // passes the filters, so a chunk without one costs nothing.
    float rowMin[3] = {}, rowMax[3] = {};
    bool precomputed = false;
    return MeshScheme(box, mesh, subIndex, ta, tb, result,
                      [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                          eCollisionResult& sub, mVector3* edges) {
                          if (!precomputed) {
                              for (int k = 0; k < 3; ++k)
                                  box.GetProjectionInterval(r.m_rows[k], r, rowMin[k], rowMax[k]);
                              precomputed = true;
                          }
                          return eCollision::TestTriangleBox(t.v, t.n, box, r, rowMin, rowMax, best, axis,
                                                             sub, edges);
                      });
}

bool Collision_BoxHeightmap(const eShape& box, const eShape& heightmap, uint32_t subIndex, const mMatrix4& ta,
                            const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_BoxHeightmap");
    float rowMin[3] = {}, rowMax[3] = {};
    bool precomputed = false;
    return HeightmapScheme(box, heightmap, subIndex, ta, tb, result,
                           [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                               eCollisionResult& sub, mVector3* edges) {
                               // The lambda runs once per triangle, while the flag and arrays live
                               // in the enclosing function and carry the intervals over to the
                               // next triangle.
                               if (!precomputed) {
                                   for (int k = 0; k < 3; ++k)
                                       box.GetProjectionInterval(r.m_rows[k], r, rowMin[k], rowMax[k]);
                                   precomputed = true;
                               }
                               return eCollision::TestTriangleBox(t.v, t.n, box, r, rowMin, rowMax, best,
                                                                  axis, sub, edges);
                           });
}

bool Collision_CapsuleMesh(const eShape& capsule, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                           const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_CapsuleMesh");
    return MeshScheme(capsule, mesh, subIndex, ta, tb, result,
                      [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                          eCollisionResult& sub, mVector3* edges) {
                          mVector3 ends[2];
                          // The ends are taken under r, not ta, so that they are in the mesh's
                          // frame like the triangle.
                          CapsuleEnds(Capsule(capsule), r, ends);
                          return eCollision::TestTriangleCapsule(t.v, t.n, capsule, r, ends, best, axis, sub,
                                                                 edges);
                      });
}

bool Collision_CapsuleHeightmap(const eShape& capsule, const eShape& heightmap, uint32_t subIndex,
                                const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_CapsuleHeightmap");
    return HeightmapScheme(capsule, heightmap, subIndex, ta, tb, result,
                           [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                               eCollisionResult& sub, mVector3* edges) {
                               mVector3 ends[2];
                               // As for a mesh, the segment's ends have to be in the heightmap's
                               // frame to be compared with the tile's vertices.
                               CapsuleEnds(Capsule(capsule), r, ends);
                               return eCollision::TestTriangleCapsule(t.v, t.n, capsule, r, ends, best, axis,
                                                                      sub, edges);
                           });
}

// ---- multispheres -------------------------------------------------------------------------------

bool Collision_MultiSphereMultiSphere(const eShape& a, const eShape& b, const mMatrix4& ta,
                                      const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_MultiSphereMultiSphere");
    const eMultiSphereShape &ma = Multi(a), &mb = Multi(b);
    bool hit = false;
    // Tests every sphere of A against every sphere of B, so three spheres against four make twelve
    // calls. All touching pairs add contacts, and a complete miss leaves no separating axis.
    for (int p = 0; p < ma.GetSphereCount(); ++p) {
        cSphereOf sp(ma, p, ta);
        for (int q = 0; q < mb.GetSphereCount(); ++q) {
            cSphereOf sq(mb, q, tb);
            eCollisionResult sub;
            if (!sp.shape.CollideWithSphere(sq.shape, 0, 0, sp.transform, sq.transform, sub)) continue;
            hit = true;
            sub.SetSubShapes(uint8_t(p), uint8_t(q));
            // The call on sp with sq as its argument runs from sq to sp, so the contacts are
            // turned round to run from A to B.
            sub.Reverse();
            Merge(sub, result);
        }
    }
    return hit;
}

bool Collision_MultiSphereCapsule(const eShape& multi, const eShape& capsule, const mMatrix4& ta,
                                  const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_MultiSphereCapsule");
    return EachSphere(multi, ta, result,
                      [&](const eSphereShape& s, const mMatrix4& ts, eCollisionResult& sub) {
                          // Typed calls such as this one run from the argument to the shape they
                          // are called on, here from the capsule to the sphere; EachSphere
                          // reverses them into A to B.
                          return s.CollideWithCapsule(capsule, 0, 0, ts, tb, sub);
                      });
}

bool Collision_MultiSphereConvex(const eShape& multi, const eShape& hull, const mMatrix4& ta,
                                 const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_MultiSphereConvex");
    return EachSphere(multi, ta, result,
                      [&](const eSphereShape& s, const mMatrix4& ts, eCollisionResult& sub) {
                          return s.CollideWithConvexHull(hull, 0, 0, ts, tb, sub);
                      });
}

bool Collision_MultiSphereCompound(const eShape& multiShape, const eShape& compoundShape, const mMatrix4& ta,
                                   const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_MultiSphereCompound");
    const eMultiSphereShape& multi = Multi(multiShape);
    const eCompoundShape& compound = Compound(compoundShape);
    bool hit = false;
    for (int q = 0; q < multi.GetSphereCount(); ++q) {
        cSphereOf sphere(multi, q, ta);
        for (int j = 0; j < compound.GetChildCount(); ++j) {
            const eShape* child = compound.GetChild(j);
            if (!child) continue;
            eCollisionResult sub;
            // Here the sphere itself calls Collide on the child, so the contacts already run from
            // A to B and, unlike in EachSphere, are not reversed.
            if (!sphere.shape.Collide(*child, 0, 0, sphere.transform, ChildTransform(*child, tb), sub))
                continue;
            hit = true;
            // Stores the sphere number for A and the child slot for B, replacing what the nested
            // call wrote.
            sub.SetSubShapes(uint8_t(q), uint8_t(j));
            Merge(sub, result);
        }
    }
    if (hit) return true;
    // For the separating axis the multisphere is stood in for by a capsule with its radius and
    // half height at the same transform, tested against the compound's bounds. Finding no axis
    // still returns false.
    eCapsuleShape capsule;
    capsule.Set(multi.GetSphereRadius(), multi.GetHalfHeight());
    eBoxShape box;
    mMatrix4 boxTransform;
    compound.GetBoundingBox(tb, box, boxTransform);
    mVector3 axis;
    if (eCollision::FindSeparatingAxis(capsule, box, ta, boxTransform, axis)) result.SetSeparated(axis);
    return false;
}

bool Collision_MultiSphereMesh(const eShape& multi, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                               const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_MultiSphereMesh");
    return EachSphere(multi, ta, result,
                      [&](const eSphereShape& s, const mMatrix4& ts, eCollisionResult& sub) {
                          // The sub-index travels on unchanged, so each sphere is tested against
                          // the same mesh chunk.
                          return s.CollideWithMesh(mesh, 0, subIndex, ts, tb, sub);
                      });
}

bool Collision_MultiSphereHeightmap(const eShape& multi, const eShape& heightmap, uint32_t subIndex,
                                    const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_MultiSphereHeightmap");
    return EachSphere(multi, ta, result,
                      [&](const eSphereShape& s, const mMatrix4& ts, eCollisionResult& sub) {
                          return s.CollideWithHeightmap(heightmap, 0, subIndex, ts, tb, sub);
                      });
}

// ---- convex hulls -------------------------------------------------------------------------------

bool Collision_ConvexConvex(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                            eCollisionResult& result) {
    const eConvexHullShape &ha = Hull(a), &hb = Hull(b);
    // Both hulls' normals plus all pairs of edge directions. Two hulls with six normals and three
    // directions each give 6 + 6 + 9 = 21 and stay; if one has eight normals and six directions, 8
    // + 6 + 18 = 32 exceeds the budget. The product makes edges the deciding factor.
    if (ha.GetNormalCount() + hb.GetNormalCount() + ha.GetEdgeDirectionCount() * hb.GetEdgeDirectionCount() >
        MAX_SAT_CANDIDATES)
        return Collision_ShapeShape(b, a, tb, ta, result);
    PAIR_SCOPE("Collision_ConvexConvex");
    return HullFrameScheme(a, b, ta, tb, result, false, [&](cAxes& axes, const mMatrix4& relative) {
        // HullFrameScheme has already tested B's normals as stored. A's normals and edge
        // directions have to be rotated into B's frame first.
        for (int i = 0; i < ha.GetNormalCount(); ++i) {
            mVector3 n;
            n.Rotate(ha.GetNormal(i), relative);
            if (!axes.Test(n)) return false;
        }
        for (int k = 0; k < ha.GetEdgeDirectionCount(); ++k) {
            mVector3 ek;
            // Rotated once per direction of A, outside the inner loop, since it is reused against
            // all of B's directions.
            ek.Rotate(ha.GetEdgeDirection(k), relative);
            for (int l = 0; l < hb.GetEdgeDirectionCount(); ++l)
                if (!axes.TestUnit(Cross(ek, hb.GetEdgeDirection(l)))) return false;
        }
        return true;
    });
}

bool Collision_ConvexCompound(const eShape& hull, const eShape& compound, const mMatrix4& ta,
                              const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_ConvexCompound");
    // Keeps the sub-shape numbers from the nested calls instead of writing the child's index.
    return CompoundScheme(hull, compound, ta, tb, result, WORD_KEEP);
}

bool Collision_ConvexMesh(const eShape& hull, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                          const mMatrix4& tb, eCollisionResult& result) {
    const eConvexHullShape& h = Hull(hull);
    const int faces = h.GetNormalCount(), directions = h.GetEdgeDirectionCount();
    // Hull faces, three triangle edges times the hull's edge directions, and the triangle's
    // normal. Six faces and three directions give 16; eight and six give 27 and take the generic
    // triangle path. The order of arguments stays as it is, because Collision_ShapeMesh puts the
    // triangle first by itself.
    if (faces + 3 * directions + 1 > MAX_SAT_CANDIDATES)
        return Collision_ShapeMesh(hull, mesh, subIndex, ta, tb, result);
    PAIR_SCOPE("Collision_ConvexMesh");
    mMatrix4 relative;
    relative.SetRelative(ta, tb);
    // Past the check above there are at most 23 faces and 7 edge directions, well within these
    // arrays. The relative transform is the same one MeshScheme builds, so the rotated axes fit
    // every triangle it passes in.
    mVector3 normals[nMaxNormals], edges[nMaxNormals];
    RotateHullAxes(h, relative, normals, edges);
    return MeshScheme(hull, mesh, subIndex, ta, tb, result,
                      [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                          eCollisionResult& sub, mVector3* triangleEdges) {
                          return eCollision::TestTriangleConvex(t.v, t.n, hull, r, normals, faces, edges,
                                                                directions, best, axis, sub, triangleEdges);
                      });
}

bool Collision_ConvexHullHeightmap(const eShape& hull, const eShape& heightmap, uint32_t subIndex,
                                   const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result) {
    const eConvexHullShape& h = Hull(hull);
    // Same sum as for a mesh chunk: one triangle brings one normal and three edges.
    if (h.GetNormalCount() + 3 * h.GetEdgeDirectionCount() + 1 > MAX_SAT_CANDIDATES)
        return Collision_ShapeHeightmap(hull, heightmap, subIndex, ta, tb, result);
    PAIR_SCOPE("Collision_ConvexHullHeightmap");
    mMatrix4 relative;
    relative.SetRelative(ta, tb);
    mVector3 normals[nMaxNormals], edges[nMaxNormals];
    RotateHullAxes(h, relative, normals, edges);
    return HeightmapScheme(hull, heightmap, subIndex, ta, tb, result,
                           [&](const mMatrix4& r, const cMeshTriangle& t, float& best, mVector3& axis,
                               eCollisionResult& sub, mVector3* triangleEdges) {
                               return eCollision::TestTriangleConvex(
                                   t.v, t.n, hull, r, normals, h.GetNormalCount(), edges,
                                   h.GetEdgeDirectionCount(), best, axis, sub, triangleEdges);
                           });
}

// ---- compounds ----------------------------------------------------------------------------------

bool Collision_CompoundCompound(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                                eCollisionResult& result) {
    PAIR_SCOPE("Collision_CompoundCompound");
    const eCompoundShape &ca = Compound(a), &cb = Compound(b);
    bool hit = false;
    for (int i = 0; i < ca.GetChildCount(); ++i) {
        const eShape* childA = ca.GetChild(i);
        if (!childA) continue;
        // A child's world transform does not depend on B, so it is computed once per child of A
        // and reused for the whole inner loop.
        const mMatrix4 tia = ChildTransform(*childA, ta);
        for (int j = 0; j < cb.GetChildCount(); ++j) {
            const eShape* childB = cb.GetChild(j);
            if (!childB) continue;
            eCollisionResult sub;
            // Called on A's child with B's child as argument, so the contacts run from A to B
            // without a reversal.
            if (!childA->Collide(*childB, 0, 0, tia, ChildTransform(*childB, tb), sub)) continue;
            hit = true;
            sub.SetSubShapes(uint8_t(i), uint8_t(j));
            Merge(sub, result);
        }
    }
    if (hit) return true;
    // With no touching pair, the two bounding boxes are tried for a separating axis. They can
    // overlap although no children touch, and then the result carries none.
    eBoxShape boxA, boxB;
    mMatrix4 tba, tbb;
    ca.GetBoundingBox(ta, boxA, tba);
    cb.GetBoundingBox(tb, boxB, tbb);
    mVector3 axis;
    if (eCollision::FindSeparatingAxis(boxA, boxB, tba, tbb, axis)) result.SetSeparated(axis);
    return false;
}

namespace {

// Each child of the compound against a mesh or heightmap through the child's typed operation, as if
// that shape had called Collide on the child: the sub-result runs from it and is reversed, and the
// child goes into the low byte (the high byte keeps the triangle set inside).
template <class Call>
bool EachChildAgainstTriangles(const eShape& compoundShape, const mMatrix4& ta, eCollisionResult& result,
                               Call call) {
    const eCompoundShape& compound = Compound(compoundShape);
    bool hit = false;
    for (int i = 0; i < compound.GetChildCount(); ++i) {
        const eShape* child = compound.GetChild(i);
        if (!child) continue;
        eCollisionResult sub;
        if (!call(*child, ChildTransform(*child, ta), sub)) continue;
        hit = true;
        sub.Reverse();
        // Written after the reversal, so it sets A's side of the final orientation, where the
        // compound stands. Only that side is set, which leaves the triangle's number in place.
        sub.SetSubShapeA(uint8_t(i));
        Merge(sub, result);
    }
    return hit;
}

}  // namespace

bool Collision_CompoundMesh(const eShape& compound, const eShape& mesh, uint32_t subIndex, const mMatrix4& ta,
                            const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_CompoundMesh");
    return EachChildAgainstTriangles(compound, ta, result,
                                     [&](const eShape& child, const mMatrix4& tc, eCollisionResult& sub) {
                                         // The child is the receiver, so its own class decides how
                                         // it meets the chunk; tc is its world transform, already
                                         // combined with the compound's.
                                         return child.CollideWithMesh(mesh, 0, subIndex, tc, tb, sub);
                                     });
}

bool Collision_CompoundHeightmap(const eShape& compound, const eShape& heightmap, uint32_t subIndex,
                                 const mMatrix4& ta, const mMatrix4& tb, eCollisionResult& result) {
    PAIR_SCOPE("Collision_CompoundHeightmap");
    return EachChildAgainstTriangles(
        compound, ta, result, [&](const eShape& child, const mMatrix4& tc, eCollisionResult& sub) {
            // Same path as for a mesh, with subIndex naming the heightmap tile. The zero is the
            // child's own sub-index.
            return child.CollideWithHeightmap(heightmap, 0, subIndex, tc, tb, sub);
        });
}

#undef PAIR_SCOPE
