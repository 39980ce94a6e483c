/*
 * Implements a convex polyhedron for collision, mass and submersion queries. Vertices, face
 * normals and edge directions lie in shared arrays that faces and edges name by byte indices, and
 * each face is a run in m_faceIndices. Read and SetData collect new data in a Staging, check it
 * and hand it to Commit, so a refused hull does not replace the stored one. Support and interval
 * queries turn the direction into the hull's space instead of moving the vertices, while ray and
 * sphere tests cut the faces into fans of triangles.
 */
#include "eengine/ephysics/econvexhullshape.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cnumeric.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionpairs.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/emassproperties.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "mmath/mbox.h"
#include "mmath/mlimits.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/msweeptest.h"
#include "mmath/mtriangle.h"

namespace {

constexpr float PARALLEL = 0.00001f;
constexpr float FEATURE_TOLERANCE = 0.00005f;
// The clip's tables hold this many faces.
constexpr int MAX_CLIP_FACES = 256;
// Face runs start at a byte, so the indices end within two bytes' reach.
constexpr int MAX_INDICES = 2 * 255;
// The first triangle of a face's fan differs from the later ones in the lowest bit alone.
constexpr uint32_t FIRST_FAN_FLAGS = 0x57;
constexpr uint32_t FAN_FLAGS = 0x56;

// The index of the first direction parallel (either way) to dir, or -1.
int FindParallel(const mVector3* directions, int count, const mVector3& dir, float& dot) {
    // The sign of dot tells the caller whether the match points the same way or the opposite way;
    // after a result of -1 it means nothing.
    for (int k = 0; k < count; ++k) {
        dot = dir.Dot(directions[k]);
        if (mAbs(mAbs(dot) - 1.0f) <= PARALLEL) return k;
    }
    return -1;
}

}  // namespace

cCLASS_TYPE(eConvexHullShape, "ConvexHullShape", 558, eShape);

// The record's data before it is checked and taken over.
struct eConvexHullShape::Staging {
    mVector3 vertices[MAX_ENTRIES];
    mVector3 normals[MAX_ENTRIES];
    mVector3 directions[MAX_ENTRIES];
    uint8_t indices[MAX_INDICES];
    int nVertices = 0, nNormals = 0, nDirections = 0, nIndices = 0, nFaces = 0, nEdges = 0;

    // A vector list of at most MAX_ENTRIES that the block holds.
    static bool ReadVectors(cReadBlock& block, mVector3* out, int& count) {
        const uint32_t n = block.ReadU32();
        if (n > uint32_t(MAX_ENTRIES) || uint64_t(n) * 12u > block.GetBytesLeft()) return false;
        count = int(n);
        for (int i = 0; i < count; ++i) block.ReadFloatArray(3, &out[i].x);
        return true;
    }
    // A count of records of the size that the block holds.
    static bool ReadCount(cReadBlock& block, uint32_t recordSize, int& count) {
        const uint32_t n = block.ReadU32();
        // The product is taken in 64 bits: 0x40000000 records of 4 bytes would come to 0 in 32
        // bits and pass.
        if (uint64_t(n) * recordSize > block.GetBytesLeft()) return false;
        count = int(n);
        return true;
    }
    // The faces' runs follow each other to the index count and name vertices the hull has; every
    // index names an entry of its array.
    bool Check(const Face* faces, const Edge* edges) const {
        int run = 0;
        for (int f = 0; f < nFaces; ++f) {
            const Face& face = faces[f];
            // run is where the last face ended: faces of 4, 4 and 3 corners must start at 0, 4 and
            // 8 and use up exactly 11 indices.
            if (face.nFirst != run || run + face.nCount > nIndices || face.nNormal >= nNormals) return false;
            for (int k = 0; k < face.nCount; ++k)
                if (indices[run + k] >= nVertices) return false;
            run += face.nCount;
        }
        if (run != nIndices) return false;
        for (int e = 0; e < nEdges; ++e)
            if (edges[e].nA >= nVertices || edges[e].nB >= nVertices || edges[e].nDirection >= nDirections)
                return false;
        return true;
    }
};

eConvexHullShape::eConvexHullShape(cBase* owner)
    : eShape(owner), m_nFaces(0), m_pFaces(nullptr), m_nEdges(0), m_pEdges(nullptr), m_fVolume(0.0f) {}

eConvexHullShape::~eConvexHullShape() { FreeTables(); }

void eConvexHullShape::FreeTables() {
    cMemFree(m_pFaces);
    cMemFree(m_pEdges);
    m_pFaces = nullptr;
    m_pEdges = nullptr;
    m_nFaces = 0;
    m_nEdges = 0;
}

void* eConvexHullShape::AllocTable(cMemPool* pool, size_t bytes) const {
    // Null is also the answer for an empty table, so callers look at the count before they take it
    // for a failure.
    if (bytes == 0) return nullptr;
    if (!pool) pool = cMemPool::GetPool(this);
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    void* table = allocator ? allocator->Alloc(bytes, 4, cSOURCE_FILE, __LINE__) : nullptr;
    // SetData sets nFlip only on reversed faces and relies on the zero from here for the others.
    if (table) std::memset(table, 0, bytes);
    return table;
}

namespace {

template <class T>
void SetArray(cArray<T>& array, const T* items, int count) {
    array.Free();
    if (count > 0) array.SetSize(count, items[0]);
    for (int i = 0; i < array.GetSize(); ++i) array[i] = items[i];
}

}  // namespace

// Takes over both tables, which the caller must not free afterwards, and copies the arrays out of
// staging. The data must have passed Check, and the radius is left to the caller.
void eConvexHullShape::Commit(const Staging& staging, Face* faces, Edge* edges) {
    SetArray(m_vertices, staging.vertices, staging.nVertices);
    SetArray(m_normals, staging.normals, staging.nNormals);
    SetArray(m_edgeDirections, staging.directions, staging.nDirections);
    SetArray(m_faceIndices, staging.indices, staging.nIndices);
    FreeTables();
    m_nFaces = staging.nFaces;
    m_pFaces = faces;
    m_nEdges = staging.nEdges;
    m_pEdges = edges;
}

#if !defined(KG_FINAL)
// Faces and edges go out as raw bytes, so the layout of Face and Edge is part of the format. The
// order of the lists has to match Read.
void eConvexHullShape::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eShape::Write(file);
    block << m_vertices << m_normals << m_edgeDirections << m_faceIndices;
    block.WriteU32(uint32_t(m_nFaces));
    block.WriteRaw(m_nFaces * int(sizeof(Face)), m_pFaces);
    block.WriteU32(uint32_t(m_nEdges));
    block.WriteRaw(m_nEdges * int(sizeof(Edge)), m_pEdges);
    block.End();
}
#endif

// ok turns false at the first failure and the later steps are then skipped. The hull's own arrays
// and tables change only in Commit; on failure the new tables are freed and the failure is
// recorded. The block is ended in both cases.
bool eConvexHullShape::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eShape::Read(file, pool);
    Staging staging;
    Face* faces = nullptr;
    Edge* edges = nullptr;
    // Each count is held against the bytes left before its data is read, so that a damaged count
    // neither overruns the staging arrays nor asks for a huge table.
    ok = ok && Staging::ReadVectors(block, staging.vertices, staging.nVertices) &&
         Staging::ReadVectors(block, staging.normals, staging.nNormals) &&
         Staging::ReadVectors(block, staging.directions, staging.nDirections) &&
         Staging::ReadCount(block, 1, staging.nIndices) && staging.nIndices <= MAX_INDICES;
    if (ok) block.ReadBytes(staging.nIndices, staging.indices);
    ok = ok && Staging::ReadCount(block, sizeof(Face), staging.nFaces);
    if (ok && staging.nFaces > 0) {
        faces = static_cast<Face*>(AllocTable(pool, sizeof(Face) * staging.nFaces));
        ok = faces != nullptr;
    }
    if (ok) block.ReadBytes(staging.nFaces * int(sizeof(Face)), faces);
    ok = ok && Staging::ReadCount(block, sizeof(Edge), staging.nEdges);
    if (ok && staging.nEdges > 0) {
        edges = static_cast<Edge*>(AllocTable(pool, sizeof(Edge) * staging.nEdges));
        ok = edges != nullptr;
    }
    if (ok) block.ReadBytes(staging.nEdges * int(sizeof(Edge)), edges);
    // Check reads the tables, so it runs only once everything has arrived.
    ok = ok && !block.HasFailed() && staging.Check(faces, edges);
    if (ok) {
        Commit(staging, faces, edges);
        SetRadiusFromVertices();
        ComputeStepLimit();
    } else {
        cMemFree(faces);
        cMemFree(edges);
        cRecordReadFailed(block, Type(), VERSION);
    }
    block.End();
    return ok;
}

void eConvexHullShape::CopyFrom(const cBase* source) {
    const eConvexHullShape* other = DynamicCast<eConvexHullShape>(source);
    // Copying from itself would free the tables below before they are read.
    if (!other || other == this) return;
    CopyCommon(*other);
    m_vertices = other->m_vertices;
    m_normals = other->m_normals;
    m_edgeDirections = other->m_edgeDirections;
    m_faceIndices = other->m_faceIndices;
    FreeTables();
    m_pFaces = static_cast<Face*>(AllocTable(nullptr, sizeof(Face) * other->m_nFaces));
    m_pEdges = static_cast<Edge*>(AllocTable(nullptr, sizeof(Edge) * other->m_nEdges));
    // When a table could not be allocated its count becomes 0, so loops do not reach through a
    // null pointer.
    m_nFaces = m_pFaces ? other->m_nFaces : 0;
    m_nEdges = m_pEdges ? other->m_nEdges : 0;
    if (m_pFaces) std::memcpy(m_pFaces, other->m_pFaces, sizeof(Face) * m_nFaces);
    if (m_pEdges) std::memcpy(m_pEdges, other->m_pEdges, sizeof(Edge) * m_nEdges);
    m_fVolume = other->m_fVolume;
}

// The radius is measured from the hull's local origin, not from its centre of mass; a hull without
// vertices gets 0.
void eConvexHullShape::SetRadiusFromVertices() {
    m_fRadius = 0.0f;
    for (int i = 0; i < m_vertices.GetSize(); ++i) m_fRadius = Max(m_fRadius, m_vertices[i].Length());
}

// Builds the hull from plain lists: edgePairs holds two vertex indices per edge, faceSizes the
// corner count of each face, and faceIndices the corners of the faces one after the other. It
// works only on a shape without tables; otherwise it asserts and changes nothing. Edge directions
// and face normals are derived here and shared between parallel edges and faces.
void eConvexHullShape::SetData(int vertexCount, int edgeCount, int indexCount, int faceCount,
                               const mVector3* vertices, const uint8_t* edgePairs, const uint8_t* faceIndices,
                               const uint8_t* faceSizes) {
    cMemPool* pool = cMemPool::GetPool(this);
    // clang-format off
    cASSERTEXPR(pool != nullptr, "pPool != NULL", nullptr);
    cASSERTEXPR(m_pEdges == nullptr, "pEdges == NULL", nullptr);
    cASSERTEXPR(m_pFaces == nullptr, "pFaces == NULL", nullptr);
    // clang-format on
    if (!pool || m_pEdges || m_pFaces) return;
    Staging staging;
    staging.nVertices = vertexCount;
    staging.nIndices = indexCount;
    staging.nFaces = faceCount;
    staging.nEdges = edgeCount;
    if (vertexCount < 0 || vertexCount > MAX_ENTRIES || indexCount < 0 || indexCount > MAX_INDICES ||
        faceCount < 0 || edgeCount < 0) {
        cASSERTFALSE("hull data out of range");
        return;
    }
    Face* faces = static_cast<Face*>(AllocTable(pool, sizeof(Face) * faceCount));
    Edge* edges = static_cast<Edge*>(AllocTable(pool, sizeof(Edge) * edgeCount));
    for (int i = 0; i < vertexCount; ++i) staging.vertices[i] = vertices[i];
    for (int i = 0; i < indexCount; ++i) staging.indices[i] = faceIndices[i];
    for (int j = 0; j < edgeCount && edges; ++j) {
        const int a = edgePairs[2 * j], b = edgePairs[2 * j + 1];
        mVector3 dir;
        // An index out of range reads vertex 0 here to stay inside the data; the edge keeps the
        // wrong index, and Check then refuses the hull.
        dir.Sub(staging.vertices[a < vertexCount ? a : 0], staging.vertices[b < vertexCount ? b : 0]);
        dir.Normalize();
        float dot;
        // A direction and its reverse share an entry, since GetLocalSupportFeature looks only at
        // the size of the dot product. The 12 edges of a box need 3 entries.
        int k = FindParallel(staging.directions, staging.nDirections, dir, dot);
        if (k < 0 && staging.nDirections < MAX_ENTRIES) {
            k = staging.nDirections++;
            staging.directions[k] = dir;
        }
        edges[j] = Edge{uint8_t(a), uint8_t(b), uint8_t(k < 0 ? 0 : k)};
    }
    for (int f = 0, run = 0; f < faceCount && faces; run += faceSizes[f], ++f) {
        // A start above 255 wraps in the byte, no longer equals the run in Check, and the hull is
        // refused.
        faces[f].nFirst = uint8_t(run);
        faces[f].nCount = faceSizes[f];
        // The normal comes from the first three corners, which must therefore not lie on one line;
        // their order decides which way it points.
        mTriangle triangle;
        for (int v = 0; v < 3; ++v) {
            const int index = run + v < indexCount ? faceIndices[run + v] : 0;
            triangle.m_verts[v] = staging.vertices[index < vertexCount ? index : 0];
        }
        mVector3 n;
        triangle.GetNormal(n);
        float dot;
        int k = FindParallel(staging.normals, staging.nNormals, n, dot);
        // Two different faces of a convex hull do not share an outward normal, so a parallel one
        // found here has to be the opposite. It is stored once, and nFlip tells GetFaceNormal to
        // reverse it.
        if (k >= 0) {
            // clang-format off
            cASSERTEXPR(dot < 0.0f, "fD < 0.0f", nullptr);
            // clang-format on
            faces[f].nFlip = 1;
        } else if (staging.nNormals < MAX_ENTRIES) {
            k = staging.nNormals++;
            staging.normals[k] = n;
        }
        faces[f].nNormal = uint8_t(k < 0 ? 0 : k);
    }
    if ((faceCount > 0 && !faces) || (edgeCount > 0 && !edges) || !staging.Check(faces, edges)) {
        cASSERTFALSE("hull data names entries it lacks");
        cMemFree(faces);
        cMemFree(edges);
        return;
    }
    Commit(staging, faces, edges);
    SetRadiusFromVertices();
}

// Approximates a cylinder along z by a prism with ten sides. The corners lie on the radius, so the
// flat sides come in to about 0.951 of it. Vertices 0 to 9 form the ring at +halfHeight, 10 to 19
// the one at -halfHeight. As SetData does the work, the shape must have no tables yet.
void eConvexHullShape::SetCylinder(float radius, float halfHeight) {
    static constexpr float RIM[10][2] = {
        {0.309f, 0.951f},   {0.809f, 0.588f},   {1.0f, 0.0f},  {0.809f, -0.588f}, {0.309f, -0.951f},
        {-0.309f, -0.951f}, {-0.809f, -0.588f}, {-1.0f, 0.0f}, {-0.809f, 0.588f}, {-0.309f, 0.951f}};
    mVector3 vertices[20];
    uint8_t edges[60], indices[60], sizes[12];
    for (int i = 0; i < 10; ++i) {
        vertices[i].Set(RIM[i][0] * radius, RIM[i][1] * radius, halfHeight);
        vertices[i + 10].Set(RIM[i][0] * radius, RIM[i][1] * radius, -halfHeight);
        const uint8_t next = uint8_t((i + 1) % 10);
        const uint8_t ring[3][2] = {
            {uint8_t(i), next}, {uint8_t(i + 10), uint8_t(next + 10)}, {uint8_t(i), uint8_t(i + 10)}};
        // Edges 0 to 9 are the upper ring, 10 to 19 the lower one and 20 to 29 the uprights. For i
        // = 3 and r = 1 that is edge 13, from vertex 13 to 14.
        for (int r = 0; r < 3; ++r) {
            edges[2 * (10 * r + i)] = ring[r][0];
            edges[2 * (10 * r + i) + 1] = ring[r][1];
        }
        const uint8_t side[4] = {uint8_t(i), next, uint8_t(next + 10), uint8_t(i + 10)};
        for (int k = 0; k < 4; ++k) indices[4 * i + k] = side[k];
        // RIM runs clockwise seen from +z, so the upper cap takes it backwards and the lower one
        // as it stands. Both then run counter-clockwise seen from outside, as the sides do.
        indices[40 + i] = uint8_t(9 - i);
        indices[50 + i] = uint8_t(10 + i);
        sizes[i] = 4;
    }
    sizes[10] = sizes[11] = 10;
    // The 60 indices are ten sides of 4 and two caps of 10, the last run starting at 50. Opposite
    // sides are parallel, so the 12 faces share 6 normals and the 30 edges 6 directions.
    SetData(20, 30, 60, 12, vertices, edges, indices, sizes);
}

void eConvexHullShape::ComputeMassProperties(float mass, eMassProperties& properties) const {
    properties.Clear();
    const uint8_t* indices = m_faceIndices.GetData();
    for (int f = 0; f < m_nFaces; ++f)
        properties.AddIndexedFan(m_vertices.GetData(), indices + m_pFaces[f].nFirst, m_pFaces[f].nCount);
    properties.Finish(mass);
}

void eConvexHullShape::ComputeInertia(float mass, mVector3& diagonal) const {
    eMassProperties properties;
    ComputeMassProperties(mass, properties);
    diagonal = properties.GetInertia();
    if (m_fVolume == 0.0f) m_fVolume = properties.GetVolume();
}

float eConvexHullShape::GetVolume() const {
    // 0 stands for not computed yet, so a hull without volume is worked out anew on each call.
    // ComputeInertia fills the same field as a by-product.
    if (m_fVolume == 0.0f) {
        eMassProperties properties;
        ComputeMassProperties(1.0f, properties);
        m_fVolume = properties.GetVolume();
    }
    return m_fVolume;
}

void eConvexHullShape::GetFaceNormal(int face, mVector3& normal) const {
    normal = m_normals[m_pFaces[face].nNormal];
    if (m_pFaces[face].nFlip) normal.NegateSelf();
}

void eConvexHullShape::GetLocalInterval(const mVector3& axis, float& minimum, float& maximum) const {
    // Without vertices the interval stays inverted, with minimum above maximum.
    minimum = mFLOAT_MAX;
    maximum = -mFLOAT_MAX;
    for (int i = 0, n = m_vertices.GetSize(); i < n; ++i) {
        const float d = m_vertices[i].Dot(axis);
        minimum = Min(minimum, d);
        maximum = Max(maximum, d);
    }
}

// Finds the part of the hull that lies farthest against direction, with the smallest dot product,
// whereas GetSupportPoint looks for the largest. A face that looks straight against direction is
// preferred; otherwise the lowest edge or vertex is taken. Direction must be a unit vector in the
// hull's space.
void eConvexHullShape::GetLocalSupportFeature(const mVector3& direction, eCollisionSupport& feature) const {
    const mVector3* verts = m_vertices.GetData();
    const int count = m_vertices.GetSize();
    // A hull too large for the feature's vertex list hands over only the feature's own vertices.
    const bool own = count > eCollisionSupport::MAX_VERTS;
    for (int f = 0; f < m_nFaces; ++f) {
        mVector3 n;
        GetFaceNormal(f, n);
        if (mAbs(n.Dot(direction) + 1.0f) > FEATURE_TOLERANCE) continue;
        const Face& face = m_pFaces[f];
        const uint8_t* run = m_faceIndices.GetData() + face.nFirst;
        if (!own) {
            feature.SetFace(count, verts, face.nCount, run, f);
            return;
        }
        mVector3 points[eCollisionSupport::MAX_VERTS];
        uint8_t order[eCollisionSupport::MAX_VERTS];
        const int k = Min(int(face.nCount), int(eCollisionSupport::MAX_VERTS));
        for (int i = 0; i < k; ++i) {
            points[i] = verts[run[i]];
            order[i] = uint8_t(i);
        }
        feature.SetFace(k, points, k, order, f);
        return;
    }
    int edge = -1, vertex = -1;
    float best = mFLOAT_MAX;
    for (int e = 0; e < m_nEdges; ++e) {
        const Edge& candidate = m_pEdges[e];
        // Only an edge square to direction can be lowest along its whole length.
        if (mAbs(m_edgeDirections[candidate.nDirection].Dot(direction)) > FEATURE_TOLERANCE) continue;
        const float value = Min(verts[candidate.nA].Dot(direction), verts[candidate.nB].Dot(direction));
        if (value < best) {
            best = value;
            edge = e;
        }
    }
    for (int i = 0; i < count; ++i) {
        const float value = verts[i].Dot(direction);
        // The test is strict, so the ends of the best edge do not displace it: with the edge at
        // -1.0 a vertex at -1.0 changes nothing, while one at -1.2 wins. Without an edge the first
        // vertex is taken at once.
        if (value < best || (edge < 0 && vertex < 0)) {
            best = value;
            vertex = i;
        }
    }
    if (vertex < 0 && edge >= 0) {
        const Edge& chosen = m_pEdges[edge];
        if (!own) {
            feature.SetEdge(count, verts, chosen.nA, chosen.nB, -1);
        } else {
            const mVector3 ends[2] = {verts[chosen.nA], verts[chosen.nB]};
            feature.SetEdge(2, ends, 0, 1, -1);
        }
    } else if (vertex >= 0) {
        if (!own) {
            feature.SetPoint(count, verts, vertex);
        } else {
            feature.SetPoint(1, &verts[vertex], 0);
        }
    }
}

void eConvexHullShape::GetSupportFeature(const mVector3& direction, const mMatrix4& transform,
                                         eCollisionSupport& feature) const {
    mVector3 local;
    local.InverseRotate(direction, transform);
    GetLocalSupportFeature(local, feature);
    feature.Transform(transform);
}

// Takes the vertex farthest along direction, and of equal ones the first. A hull without vertices
// answers with the transform's position.
void eConvexHullShape::GetSupportPoint(const mVector3& direction, const mMatrix4& transform,
                                       mVector3& point) const {
    mVector3 local;
    local.InverseRotate(direction, transform);
    int best = -1;
    float bestValue = -mFLOAT_MAX;
    for (int i = 0, n = m_vertices.GetSize(); i < n; ++i) {
        const float value = m_vertices[i].Dot(local);
        if (best < 0 || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    if (best < 0) {
        point = transform.m_pos;
        return;
    }
    point.Transform(m_vertices[best], transform);
}

void eConvexHullShape::GetProjectionInterval(const mVector3& axis, const mMatrix4& transform, float& minimum,
                                             float& maximum) const {
    mVector3 local;
    local.InverseRotate(axis, transform);
    GetLocalInterval(local, minimum, maximum);
    // The local interval reflects only the rotation; the position adds its share along the axis.
    // From -1 to 1 and a position 5 along a unit axis come 4 to 6.
    const float shift = axis.Dot(transform.m_pos);
    minimum += shift;
    maximum += shift;
}

void eConvexHullShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    ComputeAABBFromIntervals(out, transform);
}

// Triangle i of a face joins corner 0 with corners i + 1 and i + 2, so a face of 4 gives (0, 1, 2)
// and (0, 2, 3). The plane takes the face's normal from the caller in place of one worked out from
// the three corners, so all triangles of a fan agree.
void eConvexHullShape::GetFanTriangle(int face, int i, const mVector3& normal, uint32_t flags,
                                      mTriangle& out) const {
    const uint8_t* run = m_faceIndices.GetData() + m_pFaces[face].nFirst;
    out = mTriangle(m_vertices[run[0]], m_vertices[run[i + 1]], m_vertices[run[i + 2]], flags);
    out.m_plane.Set(normal, normal.Dot(m_vertices[run[0]]));
}

// The segment must be given in the hull's space, as the stored vertices are used untransformed.
// All fan triangles are tested and the nearest hit is kept; without a hit point and normal stay
// untouched and distance is mFLOAT_MAX.
bool eConvexHullShape::RayTest(const mSegment& segment, const eCollisionInfo&, mVector3& point,
                               mVector3& normal, float& distance) const {
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    distance = mFLOAT_MAX;
    bool any = false;
    for (int f = 0; f < m_nFaces; ++f) {
        mVector3 n;
        GetFaceNormal(f, n);
        for (int i = 0; i + 2 < m_pFaces[f].nCount; ++i) {
            mTriangle triangle;
            GetFanTriangle(f, i, n, mTriangle::MASK_ALL, triangle);
            mRayHit hit;
            if (!RayTriangles(ray, &triangle, 1, false, hit) || hit.m_fT >= distance) continue;
            point = hit.m_position;
            normal = hit.m_normal;
            distance = hit.m_fT;
            any = true;
        }
    }
    return any;
}

bool eConvexHullShape::SweepTest(const mSphere& sphere, const mSegment& segment, const eCollisionInfo&,
                                 mVector3& point, mVector3& normal, float& distance) const {
    distance = mFLOAT_MAX;
    bool any = false;
    for (int f = 0; f < m_nFaces; ++f) {
        mVector3 n;
        GetFaceNormal(f, n);
        for (int i = 0; i + 2 < m_pFaces[f].nCount; ++i) {
            mTriangle triangle;
            GetFanTriangle(f, i, n, mTriangle::MASK_ALL, triangle);
            mSweepHit hit;
            int32_t code;
            // Unlike SweepSpheres and EmbedSpheres, this search drops the code of the hit and
            // returns only point, normal and distance of the nearest one.
            if (!SweepSphereTriangle(sphere, segment, triangle, hit, code) || hit.m_fT >= distance) continue;
            point = hit.m_point;
            normal = hit.m_normal;
            distance = hit.m_fT;
            any = true;
        }
    }
    return any;
}

// Reports each meeting of a sphere and a triangle, sphere j moving along segments[j], and leaves
// the choice to the collector. The result tells whether something was hit, even if the collector
// keeps none of it.
bool eConvexHullShape::SweepSpheres(int count, const mSphere* spheres, const mSegment* segments,
                                    const eCollisionInfo& info, eContactCollector& collector) const {
    bool any = false;
    for (int f = 0; f < m_nFaces; ++f) {
        mVector3 n;
        GetFaceNormal(f, n);
        for (int i = 0; i + 2 < m_pFaces[f].nCount; ++i) {
            mTriangle triangle;
            GetFanTriangle(f, i, n, i == 0 ? FIRST_FAN_FLAGS : FAN_FLAGS, triangle);
            for (int j = 0; j < count; ++j) {
                mSweepHit hit;
                int32_t code;
                if (!SweepSphereTriangle(spheres[j], segments[j], triangle, hit, code)) continue;
                AddTriangleHit(collector, eContactCollector::CT_NORMAL, info, hit.m_point, hit.m_normal,
                               hit.m_fT, code, triangle);
                any = true;
            }
        }
    }
    return any;
}

// Reports one contact for all spheres together, the overlap with the largest m_fT. Its triangle
// and code are saved along with it, as the loop goes on to other triangles before the contact is
// added.
bool eConvexHullShape::EmbedSpheres(int count, const mSphere* spheres, const eCollisionInfo& info,
                                    eContactCollector& collector) const {
    mSweepHit deepest;
    mTriangle deepestTriangle;
    int32_t deepestCode = 0;
    bool any = false;
    for (int f = 0; f < m_nFaces; ++f) {
        mVector3 n;
        GetFaceNormal(f, n);
        for (int i = 0; i + 2 < m_pFaces[f].nCount; ++i) {
            mTriangle triangle;
            GetFanTriangle(f, i, n, i == 0 ? FIRST_FAN_FLAGS : FAN_FLAGS, triangle);
            for (int j = 0; j < count; ++j) {
                mSweepHit hit;
                int32_t code;
                if (!OverlapSphereTriangle(spheres[j], triangle, hit, code) ||
                    (any && hit.m_fT <= deepest.m_fT))
                    continue;
                deepest = hit;
                deepestTriangle = triangle;
                deepestCode = code;
                any = true;
            }
        }
    }
    if (any)
        AddTriangleHit(collector, eContactCollector::CT_EMBEDDED, info, deepest.m_point, deepest.m_normal,
                       deepest.m_fT, deepestCode, deepestTriangle);
    return any;
}

// The side of the plane where the dot product with its normal is under D counts as submerged. For
// a hull from 2 to 4 along the normal, D = 1 gives volume 0, D = 5 the whole hull, and D = 3 goes
// to the clip. The centre stays the transform's position unless the clip succeeds.
void eConvexHullShape::GetSubmergedVolume(eSubmergedSurface& surface, const mPlane& plane,
                                          const mMatrix4& transform, float& volume, mVector3& centre) const {
    float lo, hi;
    GetProjectionInterval(plane.GetNormal(), transform, lo, hi);
    centre = transform.m_pos;
    volume = 0.0f;
    if (plane.GetD() <= lo) return;
    const int faces = Min(m_nFaces, MAX_CLIP_FACES);
    if (plane.GetD() >= hi) {
        volume = GetVolume();
        int indices[MAX_INDICES], sizes[MAX_CLIP_FACES];
        for (int i = 0; i < m_faceIndices.GetSize(); ++i) indices[i] = m_faceIndices[i];
        for (int f = 0; f < faces; ++f) sizes[f] = m_pFaces[f].nCount;
        surface.AddPolyhedron(m_vertices.GetData(), m_vertices.GetSize(), indices, sizes, faces);
        return;
    }
    // clang-format off
    cASSERTEXPR(m_nFaces < MAX_CLIP_FACES, "nFaces < nMaxPrim", nullptr);
    // clang-format on
    if (m_nFaces >= MAX_CLIP_FACES) return;
    uint8_t sizes[MAX_CLIP_FACES];
    for (int f = 0; f < m_nFaces; ++f) sizes[f] = m_pFaces[f].nCount;
    mPlane local;
    // The plane moves into the hull's space, so the clip works on the stored vertices; only the
    // centroid has to be transformed back.
    local.InverseTransform(plane, transform);
    eMassProperties properties;
    if (!ClipPolyhedronByPlane(local, m_vertices.GetData(), m_vertices.GetSize(), m_faceIndices.GetData(),
                               sizes, m_nFaces, properties, &surface))
        return;
    volume = properties.GetVolume();
    centre.Transform(properties.GetCentroid(), transform);
}

// The hull is B here: pairs that name it first are reversed.
bool eConvexHullShape::CollideWithHeightmap(const eShape& other, uint32_t, uint32_t otherSub,
                                            const mMatrix4& own, const mMatrix4& otherTransform,
                                            eCollisionResult& result) const {
    return Reversed(Collision_ConvexHullHeightmap(*this, other, otherSub, own, otherTransform, result),
                    result);
}

bool eConvexHullShape::CollideWithMesh(const eShape& other, uint32_t, uint32_t otherSub, const mMatrix4& own,
                                       const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_ConvexMesh(*this, other, otherSub, own, otherTransform, result), result);
}

bool eConvexHullShape::CollideWithCompound(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                           const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Reversed(Collision_ConvexCompound(*this, other, own, otherTransform, result), result);
}

bool eConvexHullShape::CollideWithConvexHull(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                             const mMatrix4& otherTransform, eCollisionResult& result) const {
    // The other shape goes in first and the hull second, so unlike in the three methods above
    // nothing has to be reversed. The capsule, multi-sphere, sphere and box methods below follow
    // the same order.
    return Collision_ConvexConvex(other, *this, otherTransform, own, result);
}

bool eConvexHullShape::CollideWithShape(const eShape& other, uint32_t ownSub, uint32_t otherSub,
                                        const mMatrix4& own, const mMatrix4& otherTransform,
                                        eCollisionResult& result) const {
    return eShape::CollideWithShape(other, ownSub, otherSub, own, otherTransform, result);
}

bool eConvexHullShape::CollideWithCapsule(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                          const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_CapsuleConvex(other, *this, otherTransform, own, result);
}

bool eConvexHullShape::CollideWithMultiSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                              const mMatrix4& otherTransform,
                                              eCollisionResult& result) const {
    return Collision_MultiSphereConvex(other, *this, otherTransform, own, result);
}

bool eConvexHullShape::CollideWithSphere(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                         const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_SphereConvex(other, *this, otherTransform, own, result);
}

bool eConvexHullShape::CollideWithBox(const eShape& other, uint32_t, uint32_t, const mMatrix4& own,
                                      const mMatrix4& otherTransform, eCollisionResult& result) const {
    return Collision_BoxConvex(other, *this, otherTransform, own, result);
}

// The hull's type is settled here, and the call on other settles the second one. Sub-indices and
// transforms swap along with the roles, since in that call other is the owner and this hull the
// argument.
bool eConvexHullShape::Collide(const eShape& other, uint32_t ownSub, uint32_t otherSub, const mMatrix4& own,
                               const mMatrix4& otherTransform, eCollisionResult& result) const {
    return other.CollideWithConvexHull(*this, otherSub, ownSub, otherTransform, own, result);
}
