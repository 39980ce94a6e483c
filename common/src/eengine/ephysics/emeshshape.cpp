/*
 * Holds a triangle mesh for collision as shared vertices and planes, triangles that index them,
 * groups of consecutive triangles, and a tree of boxes whose leaves lead to groups. Data comes in
 * through Read, which checks it in a staging area first, or through SetData; both end in Finish,
 * which derives the radius and the query lists. Ray, sweep and overlap queries work on the one
 * group that the collision info names. Pair tests are dispatched on both shapes' types and handed
 * to the Collision_ routines, with the mesh as the second shape.
 */
#include "eengine/ephysics/emeshshape.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "mmath/mlimits.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"
#include "mmath/mtriangle.h"

namespace {

// Compared with a cosine's distance from 1, this allows about 0.01 radian between the normal and
// the direction. Compared with an edge's dot product, it is a far tighter angle for unit edges.
constexpr float FEATURE_TOLERANCE = 0.00005f;

// Bytes of one item of each array on file.
constexpr uint32_t VERTEX_BYTES = 12, PLANE_BYTES = 16, TRIANGLE_BYTES = 10, BOX_BYTES = 24, NODE_BYTES = 4,
                   GROUP_BYTES = 6;

// The offset of a node's last child, or -1 for a leaf.
int LastChildOffset(uint16_t word) {
    if (word & 0x2000) return 2;
    if (word & 0x4000) return 1;
    if (word & 0x8000) return 0;
    return -1;
}

// One cyclic step of a version-3 triangle: vertices (2, 0, 1), flags rotated within 0-2 and 3-5.
void RotateTriangle(eMeshShape::Triangle& t) {
    const uint16_t v[3] = {t.nVerts[0], t.nVerts[1], t.nVerts[2]};
    t.nVerts[0] = v[2];
    t.nVerts[1] = v[0];
    t.nVerts[2] = v[1];
    const uint16_t f = t.nFlags;
    auto bit = [f](int i) { return uint16_t((f >> i) & 1u); };
    t.nFlags = uint16_t(bit(1) | bit(2) << 1 | bit(0) << 2 | bit(4) << 3 | bit(5) << 4 | bit(3) << 5);
}

// How far the centroid rebuilt from its barycentric weights lands from the centroid.
float BarycentricError(const mVector3* v) {
    mTriangle triangle(v[0], v[1], v[2], mTriangle::MASK_ALL);
    mVector3 s;
    s.Add(v[0], v[1]);
    s.Add(s, v[2]);
    s.Scale(1.0f / 3.0f);
    float w0, w1, w2;
    triangle.GetBarycentric(s, w0, w1, w2);
    mVector3 rebuilt;
    rebuilt.SetWeightedSum(v[0], w0, v[1], w1, v[2], w2);
    return mVector3::Distance(rebuilt, s);
}

template <class T, class F>
bool ReadArray(cReadBlock& block, uint32_t itemBytes, cArray<T>& out, F readItem) {
    const uint32_t n = block.ReadU32();
    // The product is taken in 64 bits: 0x40000000 nodes of 4 bytes would wrap to 0 in 32 bits and
    // pass. Checking before SetSize keeps a bad count from causing a huge allocation.
    if (block.HasFailed() || uint64_t(n) * itemBytes > block.GetBytesLeft()) return false;
    out.SetSize(int(n), T());
    // An array that did not reach the asked size counts as a failed read, since the loop below
    // writes all n items.
    if (out.GetSize() != int(n)) return false;
    for (int i = 0; i < int(n); ++i) readItem(out[i]);
    return !block.HasFailed();
}

}  // namespace

cCLASS_TYPE(eMeshShape, "MeshShape", 556, eShape);

// The record's arrays before they are checked and taken over.
struct eMeshShape::Staging {
    cArray<mVector3> vertices;
    cArray<mPlane> planes;
    cArray<Triangle> triangles;
    cArray<mBox> boxes;
    cArray<Node> nodes;
    cArray<Group> groups;

    bool Read(cReadBlock& block);
    bool CheckTriangles() const;
    bool CheckNodes() const;
    bool CheckGroups() const;
    bool CheckLeaf(int first) const;
    void FixWinding();
};

// The arrays are read in the order in which Write puts them out, and the first failure stops the
// chain. Items are read field by field, so the layout in memory need not match the packed one on
// file.
bool eMeshShape::Staging::Read(cReadBlock& block) {
    return ReadArray(block, VERTEX_BYTES, vertices, [&](mVector3& v) { block.ReadFloatArray(3, &v.x); }) &&
           ReadArray(block, PLANE_BYTES, planes,
                     [&](mPlane& p) {
                         float f[4];
                         block.ReadFloatArray(4, f);
                         p.Set(mVector3(f[0], f[1], f[2]), f[3]);
                     }) &&
           ReadArray(block, TRIANGLE_BYTES, triangles,
                     [&](Triangle& t) {
                         block.ReadU16Array(3, t.nVerts);
                         t.nPlane = block.ReadU16();
                         t.nFlags = block.ReadU16();
                     }) &&
           ReadArray(block, BOX_BYTES, boxes, [&](mBox& b) { b.Read(block); }) &&
           ReadArray(block, NODE_BYTES, nodes,
                     [&](Node& n) {
                         n.nWord = block.ReadU16();
                         n.nBox = block.ReadU16();
                     }) &&
           ReadArray(block, GROUP_BYTES, groups, [&](Group& g) {
               g.nCount = block.ReadU8();
               g.nFirst = block.ReadU16();
               g.nSurface = block.ReadU8();
               g.nBox = block.ReadU16();
           });
}

// Later code indexes vertices and planes straight from these fields, so each index is proved in
// range once, here.
bool eMeshShape::Staging::CheckTriangles() const {
    for (int i = 0; i < triangles.GetSize(); ++i) {
        const Triangle& t = triangles[i];
        for (uint16_t v : t.nVerts)
            if (v >= vertices.GetSize()) return false;
        if (t.nPlane >= planes.GetSize()) return false;
    }
    return true;
}

// A leaf's run of groups ends with a last-in-leaf group inside the array.
bool eMeshShape::Staging::CheckLeaf(int first) const {
    for (int g = first; g < groups.GetSize(); ++g)
        if (groups[g].nCount & GROUP_LAST) return true;
    return false;
}

// Children must come after their parent, so a walk down the tree can never loop. Node 4 may have
// children from 5 on, but not 4 or 3. For a leaf the index names its first group instead, and
// CheckLeaf makes sure that the run of groups ends.
bool eMeshShape::Staging::CheckNodes() const {
    for (int i = 0; i < nodes.GetSize(); ++i) {
        const Node& n = nodes[i];
        if (n.nBox >= boxes.GetSize()) return false;
        const int index = n.nWord & NODE_INDEX_MASK, last = LastChildOffset(n.nWord);
        if (last < 0 ? !CheckLeaf(index) : (index <= i || index + last >= nodes.GetSize())) return false;
    }
    return true;
}

bool eMeshShape::Staging::CheckGroups() const {
    for (int i = 0; i < groups.GetSize(); ++i) {
        const Group& g = groups[i];
        // The sum is one past the last triangle, so it may equal the array size: first 8 with
        // count 2 fits in 10 triangles.
        if (g.nBox >= boxes.GetSize() || g.nFirst + (g.nCount & GROUP_COUNT_MASK) > triangles.GetSize())
            return false;
    }
    return true;
}

// Tries the three cyclic orders of each triangle and keeps the one with the smallest centroid
// error. Only the starting corner can change, not the winding. It indexes the vertices unchecked,
// so CheckTriangles must have passed.
void eMeshShape::Staging::FixWinding() {
    for (int i = 0; i < triangles.GetSize(); ++i) {
        Triangle order = triangles[i], best = order;
        float bestError = mFLOAT_MAX;
        for (int k = 0; k < 3; ++k, RotateTriangle(order)) {
            mVector3 v[3];
            for (int j = 0; j < 3; ++j) v[j] = vertices[order.nVerts[j]];
            const float error = BarycentricError(v);
            // The first order is taken whatever its error, so a triangle whose error is not a
            // number still keeps a valid order. On a tie the earlier order stays.
            if (k == 0 || error < bestError) {
                bestError = error;
                best = order;
            }
        }
        triangles[i] = best;
    }
}

eMeshShape::eMeshShape(cBase* owner) : eShape(owner), m_nSurfaces(0) { m_bounds.SetEmpty(); }

#if !defined(KG_FINAL)
// Read takes the fields in this same order, and the base part comes before them in both. A change
// here needs the same change in Staging::Read, the item sizes and the version.
void eMeshShape::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eShape::Write(file);
    block.WriteU16(m_nSurfaces);
    m_bounds.Write(block);
    block.WriteU32(uint32_t(m_vertices.GetSize()));
    for (int i = 0; i < m_vertices.GetSize(); ++i) block.WriteFloatArray(3, &m_vertices[i].x);
    block.WriteU32(uint32_t(m_planes.GetSize()));
    for (int i = 0; i < m_planes.GetSize(); ++i) {
        block.WriteFloatArray(3, &m_planes[i].GetNormal().x);
        block.WriteFloat(m_planes[i].GetD());
    }
    block.WriteU32(uint32_t(m_triangles.GetSize()));
    for (int i = 0; i < m_triangles.GetSize(); ++i) {
        block.WriteU16Array(3, m_triangles[i].nVerts);
        block.WriteU16(m_triangles[i].nPlane);
        block.WriteU16(m_triangles[i].nFlags);
    }
    block.WriteU32(uint32_t(m_boxes.GetSize()));
    for (int i = 0; i < m_boxes.GetSize(); ++i) m_boxes[i].Write(block);
    block.WriteU32(uint32_t(m_nodes.GetSize()));
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        block.WriteU16(m_nodes[i].nWord);
        block.WriteU16(m_nodes[i].nBox);
    }
    block.WriteU32(uint32_t(m_groups.GetSize()));
    for (int i = 0; i < m_groups.GetSize(); ++i) {
        const Group& g = m_groups[i];
        block.WriteU8(g.nCount);
        block.WriteU16(g.nFirst);
        block.WriteU8(g.nSurface);
        block.WriteU16(g.nBox);
    }
    block.End();
}
#endif

// Nothing of the mesh's own data is replaced until all checks have passed, so a failed read leaves
// its arrays, bounds and surface count as they were. The base part is read first and is not rolled
// back.
bool eMeshShape::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && eShape::Read(file, pool);
    // The staged arrays live beside the shape, in its pool, until they are checked.
    cMemPool* home = cMemPool::GetPool(this);
    // Without a home pool there is no memory for the staging area, and the read fails like any
    // other. From here on a true ok means that staging is not null.
    void* memory = ok && home
                       ? home->GetAllocator()->Alloc(sizeof(Staging), alignof(Staging), __FILE__, __LINE__)
                       : nullptr;
    ok = ok && memory;
    Staging* staging = memory ? new (memory) Staging : nullptr;
    uint16_t surfaces = 0;
    mBox bounds;
    if (ok) {
        surfaces = block.ReadU16();
        bounds.Read(block);
    }
    // The order matters: the checks compare the arrays with one another, so all of them must be in
    // before the first check runs.
    ok = ok && !block.HasFailed() && staging->Read(block) && staging->CheckTriangles() &&
         staging->CheckNodes() && staging->CheckGroups();
    if (ok) {
        // Only version 3 triangles are reordered, and only after the checks, because the vertex
        // indices are used directly.
        if (block.GetVersion() == 3) staging->FixWinding();
        m_nSurfaces = surfaces;
        m_bounds = bounds;
        m_vertices = staging->vertices;
        m_planes = staging->planes;
        m_triangles = staging->triangles;
        m_boxes = staging->boxes;
        m_nodes = staging->nodes;
        m_groups = staging->groups;
        Finish();
    } else {
        cRecordReadFailed(block, Type(), OLDEST_VERSION);
    }
    if (staging) {
        // The area was made with placement new, so its destructor must run by hand to release the
        // arrays before the memory itself is freed.
        staging->~Staging();
        cMemFree(staging);
    }
    // Reached on success and failure alike, so the block is closed in either case.
    block.End();
    return ok;
}

// A source of another type, or the shape itself, changes nothing. The query lists are rebuilt from
// the copied arrays instead of being copied, while Finish is not run.
void eMeshShape::CopyFrom(const cBase* source) {
    const eMeshShape* other = DynamicCast<eMeshShape>(source);
    if (!other || other == this) return;
    CopyCommon(*other);
    m_vertices = other->m_vertices;
    m_planes = other->m_planes;
    m_triangles = other->m_triangles;
    m_boxes = other->m_boxes;
    m_nodes = other->m_nodes;
    m_groups = other->m_groups;
    m_nSurfaces = other->m_nSurfaces;
    m_bounds = other->m_bounds;
    MakeQueryLists();
}

namespace {

template <class T>
void CopyItems(cArray<T>& out, const T* items, int count) {
    // A null pointer or a count of zero or less gives an empty array. The loop below runs to the
    // size actually reached, so it stays inside the array if the resize falls short.
    out.SetSize(count > 0 && items ? count : 0, T());
    for (int i = 0; i < out.GetSize(); ++i) out[i] = items[i];
}

}  // namespace

// Replaces the whole mesh by copying the caller's arrays. The indices are taken as given, because
// the range checks belong to Read, so the caller must pass arrays that agree with one another.
void eMeshShape::SetData(const Data& data) {
    CopyItems(m_vertices, data.pVertices, data.nVertices);
    CopyItems(m_planes, data.pPlanes, data.nPlanes);
    CopyItems(m_triangles, data.pTriangles, data.nTriangles);
    CopyItems(m_boxes, data.pBoxes, data.nBoxes);
    CopyItems(m_nodes, data.pNodes, data.nNodes);
    CopyItems(m_groups, data.pGroups, data.nGroups);
    m_nSurfaces = data.nSurfaces;
    m_bounds = data.bounds;
    Finish();
}

void eMeshShape::Finish() {
    // Node 0 is the root and its box encloses the mesh; without nodes the stored bounds stand in
    // for it.
    const mBox& root = m_nodes.GetSize() ? m_boxes[m_nodes[0].nBox] : m_bounds;
    mVector3 corners[8];
    root.GetCorners(corners);
    float radiusSq = 0.0f;
    // The radius is measured from the shape's origin, not from the box centre, to the farthest
    // corner. A box from (-1, -2, -2) to (1, 2, 2) gives sqrt(1 + 4 + 4) = 3.
    for (const mVector3& c : corners) radiusSq = c.LengthSq() > radiusSq ? c.LengthSq() : radiusSq;
    m_fRadius = mSqrt(radiusSq);
    ComputeStepLimit();
    MakeQueryLists();
}

// Must run after each change to the nodes or triangles, since both lists are sized from them. The
// ray list is flat, three indices per triangle, so the indices of triangle i start at 3 * i.
void eMeshShape::MakeQueryLists() {
    m_walkList.SetSize(m_nodes.GetSize(), PendingNode{0, mVolume::NONE});
    m_rayIndices.SetSize(3 * m_triangles.GetSize(), 0);
    // If the list could not be sized it is left unfilled, and RayTest compares its range with the
    // list's size before using it.
    if (m_rayIndices.GetSize() != 3 * m_triangles.GetSize()) return;
    for (int i = 0; i < m_triangles.GetSize(); ++i)
        for (int k = 0; k < 3; ++k) m_rayIndices[3 * i + k] = m_triangles[i].nVerts[k];
}

void eMeshShape::GetTriangleVertices(int i, mVector3* out) const {
    const Triangle& t = m_triangles[i];
    for (int j = 0; j < 3; ++j) out[j] = m_vertices[t.nVerts[j]];
}

namespace {

// The group that the info names, or null past the groups.
const eMeshShape::Group* InfoGroup(const eMeshShape& mesh, const eCollisionInfo& info) {
    // The nTriangle field is used as a group index here, not as the index of a single triangle.
    return mesh.GetGroup(info.nTriangle);
}

mTriangle MakeTriangle(const eMeshShape& mesh, int i) {
    const eMeshShape::Triangle& t = mesh.GetTriangle(i);
    mTriangle triangle(mesh.GetVertex(t.nVerts[0]), mesh.GetVertex(t.nVerts[1]), mesh.GetVertex(t.nVerts[2]),
                       t.nFlags);
    // The plane stored with the mesh is put in, so the sphere tests work with the mesh's own plane
    // for this triangle.
    triangle.m_plane = mesh.GetPlane(t.nPlane);
    return triangle;
}

}  // namespace

// Finds a hit in the named group between 0 and the segment's length. On a miss the three outputs
// are left untouched. The segment must be in the mesh's own space, as the vertices are passed
// without a transform.
bool eMeshShape::RayTest(const mSegment& segment, const eCollisionInfo& info, mVector3& point,
                         mVector3& normal, float& distance) const {
    const Group* group = InfoGroup(*this, info);
    if (!group) return false;
    // The group's triangles in one call, so the kernel takes them four at a time, straight from the
    // vertices.
    const int first = group->nFirst, count = group->nCount & GROUP_COUNT_MASK;
    if (3 * (first + count) > m_rayIndices.GetSize()) return false;
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    mRayHit hit;
    if (!RayMesh(ray, m_vertices.GetData(), m_rayIndices.GetData() + 3 * first, count, false, hit) ||
        hit.m_fT < 0.0f || hit.m_fT > segment.m_fLength)
        return false;
    point = hit.m_position;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

// Tests the group's triangles one by one and keeps the nearest hit; on equal distances the earlier
// triangle wins. The outputs are written only when a hit is found.
bool eMeshShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo& info,
                           mVector3& point, mVector3& normal, float& distance) const {
    const Group* group = InfoGroup(*this, info);
    if (!group) return false;
    float best = mFLOAT_MAX;
    bool any = false;
    for (int i = group->nFirst; i < group->nFirst + (group->nCount & GROUP_COUNT_MASK); ++i) {
        mSweepHit hit;
        int32_t code;
        if (!SweepSphereTriangle(sphere, segment, MakeTriangle(*this, i), hit, code)) continue;
        any = true;
        if (hit.m_fT >= best) continue;
        best = hit.m_fT;
        point = hit.m_point;
        normal = hit.m_normal;
        distance = hit.m_fT;
    }
    return any;
}

// Unlike SweepTest, this reports each triangle and sphere pair that hits and leaves any choice to
// the collector. The triangle is built once in the outer loop and shared by all spheres. Sphere j
// moves along segment j, so both arrays need count entries.
bool eMeshShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                              const eCollisionInfo& info, eContactCollector& collector) const {
    const Group* group = InfoGroup(*this, info);
    if (!group) return false;
    bool any = false;
    for (int i = group->nFirst; i < group->nFirst + (group->nCount & GROUP_COUNT_MASK); ++i) {
        const mTriangle triangle = MakeTriangle(*this, i);
        for (int j = 0; j < count; ++j) {
            mSweepHit hit;
            int32_t code;
            if (!SweepSphereTriangle(spheres[j], segments[j], triangle, hit, code)) continue;
            AddTriangleHit(collector, eContactCollector::CT_NORMAL, info, hit.m_point, hit.m_normal, hit.m_fT,
                           code, triangle);
            any = true;
        }
    }
    return any;
}

// Works like SweepSpheres but without motion: spheres already overlapping a triangle are recorded
// as embedded contacts.
bool eMeshShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                              eContactCollector& collector) const {
    const Group* group = InfoGroup(*this, info);
    if (!group) return false;
    bool any = false;
    for (int i = group->nFirst; i < group->nFirst + (group->nCount & GROUP_COUNT_MASK); ++i) {
        const mTriangle triangle = MakeTriangle(*this, i);
        for (int j = 0; j < count; ++j) {
            mSweepHit hit;
            int32_t code;
            if (!OverlapSphereTriangle(spheres[j], triangle, hit, code)) continue;
            AddTriangleHit(collector, eContactCollector::CT_EMBEDDED, info, hit.m_point, hit.m_normal,
                           hit.m_fT, code, triangle);
            any = true;
        }
    }
    return any;
}

void eMeshShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

// Projects the root box, not the triangles, so the interval may be wider than the mesh itself.
void eMeshShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                       float& maximum) const {
    const mBox& root = m_nodes.GetSize() ? m_boxes[m_nodes[0].nBox] : m_bounds;
    mVector3 centre, half, world;
    root.GetCenter(centre);
    half.Sub(root.m_max, centre);
    world.Transform(centre, transform);
    const float c = world.Dot(axis);
    // Each half extent counts by how far its transformed axis leans along the given one, and the
    // absolute value picks the farther corner. Untransformed, with axis z and a box from z = 0 to
    // 4, c = 2 and e = 2 give 0 to 4.
    const float e = half.x * mAbs(axis.Dot(transform.m_rows[0])) +
                    half.y * mAbs(axis.Dot(transform.m_rows[1])) +
                    half.z * mAbs(axis.Dot(transform.m_rows[2]));
    minimum = c - e;
    maximum = c + e;
}

// The mass is ignored and the inertia is zero, in line with the zero volume below: the mesh is
// treated as a surface, not a solid.
void eMeshShape::ComputeInertia(float, mVector3& diagonal) const { diagonal = mVector3::Zero(); }

float eMeshShape::GetVolume() const { return 0.0f; }

// Picks what the triangle offers along the direction: the whole face if the direction is parallel
// to the normal, either way round; else the first edge at right angles to it; else one corner. The
// normal and direction must have unit length for the tolerance to hold.
void eMeshShape::GetTriangleFeature(const mVector3* verts, const mVector3* edges, const mVector3& normal,
                                    int flags, const mVector3& direction, eCollisionSupport& feature) {
    if (mAbs(mAbs(normal.Dot(direction)) - 1.0f) <= FEATURE_TOLERANCE) {
        feature.SetTriangle(3, verts, 0, 1, 2, flags & 7);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (mAbs(edges[i].Dot(direction)) > FEATURE_TOLERANCE) continue;
        // Edge i runs from corner i to the next, so edge 2 joins corners 2 and 0. Bit i of the
        // flags belongs to that edge.
        feature.SetEdge(3, verts, i, (i + 1) % 3, (flags >> i) & 1);
        return;
    }
    // The corner with the smallest projection is the one farthest against the direction; on a tie
    // the lower index is kept.
    int lowest = 0;
    for (int i = 1; i < 3; ++i)
        if (verts[i].Dot(direction) < verts[lowest].Dot(direction)) lowest = i;
    feature.SetPoint(3, verts, lowest);
}

// The mesh is B here: its pair routines name the other shape first and are reversed.
bool eMeshShape::CollideWithHeightmap(const eShape&, uint32_t, uint32_t, const mMatrix4&, const mMatrix4&,
                                      eCollisionResult&) const {
    return false;
}

// A mesh gives no contacts with a heightmap or another mesh, and the result is left untouched.
bool eMeshShape::CollideWithMesh(const eShape&, uint32_t, uint32_t, const mMatrix4&, const mMatrix4&,
                                 eCollisionResult&) const {
    return false;
}

// The other shape is passed first, so its transform goes first too, while the sub-index handed on
// is the mesh's own. The remaining pair methods below follow the same pattern.
bool eMeshShape::CollideWithCompound(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                     const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_CompoundMesh(other, *this, ownSub, otherTransform, own, result);
}

bool eMeshShape::CollideWithConvexHull(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ConvexMesh(other, *this, ownSub, otherTransform, own, result);
}

bool eMeshShape::CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                  const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_ShapeMesh(other, *this, ownSub, otherTransform, own, result);
}

bool eMeshShape::CollideWithCapsule(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                    const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_CapsuleMesh(other, *this, ownSub, otherTransform, own, result);
}

bool eMeshShape::CollideWithMultiSphere(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                        const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_MultiSphereMesh(other, *this, ownSub, otherTransform, own, result);
}

bool eMeshShape::CollideWithSphere(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                   const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_SphereMesh(other, *this, ownSub, otherTransform, own, result);
}

bool eMeshShape::CollideWithBox(const eShape& other, uint32_t ownSub, uint32_t, const mMatrix4& own,
                                const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxMesh(other, *this, ownSub, otherTransform, own, result);
}

// The second half of the dispatch: the other shape's type picks the pair routine. Sub-indices and
// transforms trade places because the callee sees itself as own.
bool eMeshShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                         const mMatrix4& otherTransform, eCollisionResult& result) const {
    return other.CollideWithMesh(*this, otherSub, ownSub, otherTransform, own, result);
}
