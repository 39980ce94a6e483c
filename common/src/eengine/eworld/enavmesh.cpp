/*
 * Holds a walkable triangle mesh with its loading, validation, edge geometry, links to other
 * meshes and table of next edges. Triangles name their vertices and neighbours by index, so loaded
 * data is checked before BuildLookup follows those indices. The lookup is derived data: a change
 * to the triangles or vertices needs it built again, which RebuildBounds does while also clearing
 * the routes. Edges are numbered 1 to 3, and 0 stands for no edge or, in a portal, for the
 * triangle as a whole. Active meshes share a fixed static list whose count must stay in step with
 * its used slots.
 */
#include "eengine/eworld/enavmesh.h"

#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/enavposition.h"

// Removal empties a slot without moving the others, so null entries can lie between used ones and
// a reader must skip them.
eNavMesh* eNavMesh::s_activeNavMeshes[MAX_ACTIVE] = {};
int eNavMesh::s_nActiveNavMeshes = 0;

// The record has checks of its own and is written by hand below.
cCLASS_TYPE(eNavMesh, "NavMesh", 196, cObject);
cCLASS_STARTUP(eNavMeshGroup);

eNavMesh::eNavMesh(cBase* owner) : cObject(owner), m_origin(0.0f, 0.0f, 0.0f) {}

eNavMesh::~eNavMesh() {
    // A slot left behind would be read by every later query.
    if (m_bActive) SetActive(false);
}

// ---- record ----

#if !defined(KG_FINAL)
void eNavMesh::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block.WriteU32(static_cast<uint32_t>(GetNumNavTris()));
    // Triangles go out as raw memory, which makes the layout of eNavTri part of the file format.
    // Changing its members breaks existing files unless VERSION changes too.
    for (int i = 0; i < GetNumNavTris(); ++i) block.WriteRaw(sizeof(eNavTri), &m_navTris[i]);
    block.WriteU32(static_cast<uint32_t>(GetNumNavVerts()));
    for (int i = 0; i < GetNumNavVerts(); ++i) {
        block.WriteS16(m_navVerts[i].x);
        block.WriteS16(m_navVerts[i].y);
        block.WriteS16(m_navVerts[i].z);
    }
    block.WriteU32(static_cast<uint32_t>(m_nextEdgeTable.GetSize()));
    block.WriteRaw(m_nextEdgeTable.GetSize(), m_nextEdgeTable.GetData());
    m_bounds.Write(block);
    m_origin.Write(block);
    block.WriteU32(static_cast<uint32_t>(GetNumPortals()));
    for (int i = 0; i < GetNumPortals(); ++i) {
        const eNavPortal& portal = m_portals[i];
        block << portal.m_hTarget;
        block.WriteU8(portal.m_nEdge);
        block.WriteU8(portal.m_nSourceTri);
        block.WriteU8(portal.m_nDestTri);
    }
    block.End();
}
#endif

bool eNavMesh::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool);
    if (!ok) {
        block.ReadFailed(Type());
    } else if (!ReadBody(block, pool)) {
        // ReadBody may have stopped after filling some of the arrays, so they are all emptied and
        // the rest of the block is passed over.
        Clear();
        block.Skip();
        ok = false;
    }
    block.End();
    return ok;
}

namespace {

// Reads a count that must not exceed limit and whose items (each itemBytes) must fit the block.
bool ReadCount(cReadBlock& block, uint32_t limit, uint32_t itemBytes, uint32_t& count, const char* what,
               cFixedString& fault) {
    count = block.ReadU32();
    if (count > limit) {
        fault.Format("%u %s, at most %u", count, what, limit);
        return false;
    }
    // Tested before the caller sizes its array, so a damaged count cannot ask for more memory than
    // the block could fill.
    if (!cStreamCountFits(block, count, itemBytes)) {
        fault.Format("%u %s do not fit the block", count, what);
        return false;
    }
    return true;
}

}  // namespace

bool eNavMesh::ReadBody(cReadBlock& block, cMemPool* pool) {
    (void)pool;
    cFixedString fault;
    uint32_t n = 0;
    bool ok = ReadCount(block, MAX_TRIS, sizeof(eNavTri), n, "triangles", fault);
    if (ok) {
        m_navTris.Free();
        m_navTris.SetSize(static_cast<int>(n), eNavTri());
        block.ReadRaw(static_cast<int>(n * sizeof(eNavTri)), m_navTris.GetData());
        ok = ReadCount(block, MAX_VERTS, sizeof(eNavVert), n, "vertices", fault);
    }
    if (ok) {
        m_navVerts.SetSize(static_cast<int>(n), eNavVert());
        for (int i = 0; i < static_cast<int>(n); ++i) {
            m_navVerts[i].x = block.ReadS16();
            m_navVerts[i].y = block.ReadS16();
            m_navVerts[i].z = block.ReadS16();
        }
        // The limit here is only the table of the largest mesh. CheckData later demands the exact
        // size for this number of triangles.
        ok = ReadCount(block, static_cast<uint32_t>(TableBytes(MAX_TRIS)), 1, n, "routing bytes", fault);
    }
    if (ok) {
        m_nextEdgeTable.Free();
        m_nextEdgeTable.SetSize(static_cast<int>(n), 0);
        block.ReadRaw(static_cast<int>(n), m_nextEdgeTable.GetData());
        m_bounds.Read(block);
        m_origin.Read(block);
        // A portal is a reference record (4 bytes at least) and three bytes.
        ok = ReadCount(block, MAX_TRIS * 4u, 7, n, "portals", fault) && ReadPortals(block, n);
    }
    // This has to come before BuildLookup, which fetches vertices through the triangles' indices
    // without a range test in builds where asserts are off.
    if (ok && !CheckData(fault)) ok = false;
    if (!ok) cLogWarning("NavMesh [%s] rejected: %s", GetName(), fault.c_str());
    if (ok) BuildLookup();
    return ok;
}

bool eNavMesh::ReadPortals(cReadBlock& block, uint32_t count) {
    m_portals.Free();
    m_portals.SetSize(static_cast<int>(count), eNavPortal());
    for (int i = 0; i < static_cast<int>(count); ++i) {
        eNavPortal& portal = m_portals[i];
        block >> portal.m_hTarget;
        portal.m_nEdge = block.ReadU8();
        portal.m_nSourceTri = block.ReadU8();
        portal.m_nDestTri = block.ReadU8();
    }
    return true;
}

bool eNavMesh::CheckData(cFixedString& fault) const {
    const int nTris = GetNumNavTris(), nVerts = GetNumNavVerts();
    for (int t = 0; t < nTris; ++t) {
        const eNavTri& tri = m_navTris[t];
        for (int k = 0; k < 3; ++k) {
            if (tri.m_nVerts[k] >= nVerts) {
                fault.Format("triangle %d names vertex %d of %d", t, tri.m_nVerts[k], nVerts);
                return false;
            }
            // NONE marks an edge with no triangle across it and is let through. Any other value
            // must be an existing triangle.
            if (tri.m_nNeighbours[k] != eNavTri::NONE && tri.m_nNeighbours[k] >= nTris) {
                fault.Format("triangle %d names neighbour %d of %d", t, tri.m_nNeighbours[k], nTris);
                return false;
            }
        }
    }
    // The position of a route in the table depends on the triangle count, so a table of another
    // size would belong to a different mesh.
    if (m_nextEdgeTable.GetSize() != TableBytes(nTris)) {
        fault.Format("routing table of %d bytes, %d triangles need %d", m_nextEdgeTable.GetSize(), nTris,
                     TableBytes(nTris));
        return false;
    }
    for (int i = 0; i < GetNumPortals(); ++i) {
        const eNavPortal& portal = m_portals[i];
        // Edge 0 is valid and means the whole triangle. The destination triangle belongs to the
        // target mesh, so it is left to CheckedTarget at the time of use.
        if (portal.m_nEdge > 3 || portal.m_nSourceTri >= nTris) {
            fault.Format("portal %d on edge %d of triangle %d of %d", i, portal.m_nEdge, portal.m_nSourceTri,
                         nTris);
            return false;
        }
    }
    return true;
}

// Leaves a mesh without triangles, for which BuildLookup sets up no grid and GetCellTris answers
// false. The origin and the place in the active list are kept.
void eNavMesh::Clear() {
    m_navTris.Free();
    m_navVerts.Free();
    m_nextEdgeTable.Free();
    m_portals.Free();
    m_bounds.SetEmpty();
    BuildLookup();
}

bool eNavMesh::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                       uint32_t options) {
    bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // Shows the portal targets to the visitor as references, since the base class knows nothing of
    // them.
    for (int i = 0; i < GetNumPortals(); ++i) visit.Reference(m_portals[i].m_hTarget);
    return result;
}

void eNavMesh::CopyFrom(const cBase* source) {
    const eNavMesh* from = DynamicCast<eNavMesh>(source);
    if (!from || from == this) return;
    cObject::CopyFrom(source);
    m_navTris = from->m_navTris;
    m_navVerts = from->m_navVerts;
    m_nextEdgeTable = from->m_nextEdgeTable;
    m_bounds = from->m_bounds;
    m_origin = from->m_origin;
    m_portals = from->m_portals;
    // The copy's place in the active list is its own: a flag without a slot would keep it out of
    // the list for good.
    BuildLookup();
}

// ---- active list ----

void eNavMesh::SetActive(bool activate) {
    if (!activate) {
        for (eNavMesh*& slot : s_activeNavMeshes) {
            if (slot != this) continue;
            slot = nullptr;
            --s_nActiveNavMeshes;
            m_bActive = false;
            return;
        }
        // Reached when the mesh has no slot, for example when it is deactivated twice. The count
        // is then left alone.
        cLogWarning("Could not find free position in NavMesh active list to %s NavMesh [%s]", "remove",
                    GetName());
        return;
    }
    // A second slot for the same mesh would outlive its removal.
    if (m_bActive) return;
    if (s_nActiveNavMeshes >= MAX_ACTIVE) {
        cLogWarning("Active list full, unable to activate NavMesh [%s]", GetName());
        return;
    }
    // Takes the first empty slot, so gaps left by removed meshes are used again.
    for (eNavMesh*& slot : s_activeNavMeshes) {
        if (slot) continue;
        slot = this;
        ++s_nActiveNavMeshes;
        m_bActive = true;
        return;
    }
    cLogWarning("Could not find free position in NavMesh active list to %s NavMesh [%s]", "add", GetName());
}

// ---- triangle and edge helpers ----

void eNavMesh::GetTriangleVerts(int nTri, mVector3 out[3]) const {
    cASSERT(nTri >= 0 && nTri < GetNumNavTris());
    const eNavTri& t = m_navTris[nTri];
    for (int k = 0; k < 3; ++k) out[k] = GetVert(t.m_nVerts[k]);
}

void eNavMesh::GetTriangleVertsAndIndices(int nSourceTri, mVector3 out[3], int indices[3]) const {
    cASSERT(nSourceTri >= 0 && nSourceTri < GetNumNavTris());
    const eNavTri& t = m_navTris[nSourceTri];
    for (int k = 0; k < 3; ++k) {
        indices[k] = t.m_nVerts[k];
        out[k] = GetVert(t.m_nVerts[k]);
    }
}

void eNavMesh::GetEdgeVerts(int nSourceTri, int edge, mVector3* points, int indices[2]) const {
    cASSERT(nSourceTri >= 0 && nSourceTri < GetNumNavTris() && edge != NAV_EDGE_INVALID);
    const eNavTri& t = m_navTris[nSourceTri];
    // Edge e runs from corner e - 1 to the next one round: edge 1 joins corners 0 and 1, and edge
    // 3 joins corners 2 and 0. A number outside 1 to 3 falls back to edge 1.
    const int e = (edge >= 1 && edge <= 3) ? edge - 1 : 0;
    indices[0] = t.m_nVerts[e];
    indices[1] = t.m_nVerts[(e + 1) % 3];
    // The caller may pass null when it wants just the indices.
    if (points) {
        points[0] = GetVert(indices[0]);
        points[1] = GetVert(indices[1]);
    }
}

bool eNavMesh::GetEdgeMidpoint(int nSourceTri, int edge, mVector3& out) const {
    cASSERT(nSourceTri < GetNumNavTris() && edge != NAV_EDGE_INVALID);
    // Edge 0 has no midpoint and gives false, leaving out untouched. GetPortalPosition depends on
    // this to fall back to the triangle's centre.
    if (nSourceTri < 0 || nSourceTri >= GetNumNavTris() || edge < 1 || edge > 3) return false;
    mVector3 ends[2];
    int indices[2];
    GetEdgeVerts(nSourceTri, edge, ends, indices);
    out.Lerp(ends[0], ends[1], 0.5f);
    return true;
}

void eNavMesh::GetEdgeOutwardNormal(int nSourceTri, int edge, mVector3& out) const {
    cASSERT(nSourceTri < GetNumNavTris() && edge != NAV_EDGE_INVALID);
    out = mVector3::Zero();
    if (nSourceTri < 0 || nSourceTri >= GetNumNavTris() || edge < 1 || edge > 3) return;
    mVector3 v[3];
    GetTriangleVerts(nSourceTri, v);
    // p and q are the ends of the edge and r is the corner opposite. For edge 3 these are corners
    // 2, 0 and 1.
    const mVector3 &p = v[edge - 1], &q = v[edge % 3], &r = v[(edge + 1) % 3];
    mVector3 along;
    along.Sub(q, p);
    along.Normalize();
    out.Sub(q, r);  // the next edge negated
    // Taking away the part along the edge leaves the perpendicular pointing away from r. With p
    // (0,0,0), q (2,0,0) and r (1,3,0), out goes from (1,-3,0) to (0,-3,0) and is then normalised
    // to (0,-1,0).
    out.AddScaled(along, -out.Dot(along));
    out.Normalize();
}

// Reports which ends of the edge are flagged as corners. An unflagged end stays -1, so a caller
// must test both entries even when the result is true.
bool eNavMesh::GetEdgeCornerVerts(int tri, int edge, int out[2]) const {
    out[0] = out[1] = -1;
    if (tri < 0 || tri >= GetNumNavTris() || edge < 1 || edge > 3) return false;
    const eNavTri& t = m_navTris[tri];
    const int ends[2] = {edge - 1, edge % 3};
    for (int k = 0; k < 2; ++k)
        if (t.m_nFlags & (eNavTri::FLAG_CORNER0 << ends[k])) out[k] = t.m_nVerts[ends[k]];
    return out[0] >= 0 || out[1] >= 0;
}

int eNavMesh::GetNeighbour(int nSourceTri, int edge) const {
    cASSERT(nSourceTri >= 0 && nSourceTri < m_navTris.GetSize());
    // A bad triangle or edge gives the same answer as an open edge, so callers have one case to
    // handle.
    if (nSourceTri < 0 || nSourceTri >= GetNumNavTris() || edge < 1 || edge > 3) return eNavTri::NONE;
    return m_navTris[nSourceTri].m_nNeighbours[edge - 1];
}

bool eNavMesh::GetTriangleCentre(int tri, mVector3& out) const {
    if (tri < 0 || tri >= GetNumNavTris()) return false;
    mVector3 v[3];
    GetTriangleVerts(tri, v);
    constexpr float THIRD = 0.33333334f;
    out.SetWeightedSum(v[0], THIRD, v[1], THIRD, v[2], THIRD);
    return true;
}

// ---- portals ----

const eNavPortal* eNavMesh::FindPortal(int tri, int edge) const {
    if (tri < 0 || tri >= GetNumNavTris()) return nullptr;
    const uint8_t flags = m_navTris[tri].m_nFlags;
    // Values up to 15 use only the low four bits. A triangle with no higher flag is answered
    // without walking the portal list.
    if (flags <= 15) return nullptr;
    // An edge from 1 to 3 must carry its own portal flag. Any other number, such as 0, skips this
    // test and accepts a portal of the triangle on whichever edge.
    if (edge >= 1 && edge <= 3 && !(flags & (eNavTri::FLAG_PORTAL_EDGE1 << (edge - 1)))) return nullptr;
    for (int i = 0; i < GetNumPortals(); ++i)
        if (m_portals[i].m_nSourceTri == tri) return &m_portals[i];
    return nullptr;
}

void eNavMesh::AddPortal(int tri, int edge, const eNavMesh* target, int destTri) {
    if (tri < 0 || tri >= GetNumNavTris() || edge < 0 || edge > 3) return;
    // FindPortal looks at these flags first, so a portal added without them could go unfound.
    m_navTris[tri].m_nFlags |=
        edge == 0 ? eNavTri::FLAG_PORTAL_TRI : eNavTri::FLAG_PORTAL_EDGE1 << (edge - 1);
    eNavPortal portal;
    portal.m_hTarget = target;
    portal.m_nEdge = static_cast<uint8_t>(edge);
    portal.m_nSourceTri = static_cast<uint8_t>(tri);
    portal.m_nDestTri = static_cast<uint8_t>(destTri);
    m_portals.Add(portal);
}

void eNavMesh::RemovePortal(int tri) {
    for (int i = 0; i < GetNumPortals(); ++i) {
        if (m_portals[i].m_nSourceTri != tri) continue;
        m_portals.Remove(i);
        return;
    }
}

void eNavMesh::DescribePortal(int index, cFixedString& out) const {
    if (index < 0 || index >= GetNumPortals()) {
        out.Format("<none>");
        return;
    }
    const eNavPortal& portal = m_portals[index];
    out.Format("[Tri %d]: %s", portal.m_nSourceTri, portal.m_hTarget.GetName());
}

// Gives the target mesh only when the handle resolves and the destination triangle exists there.
// Callers must be ready for null, since the target is a separate object that can be absent or have
// changed.
eNavMesh* eNavMesh::CheckedTarget(const eNavPortal& portal) {
    eNavMesh* target = portal.m_hTarget.Get();
    return target && portal.m_nDestTri < target->GetNumNavTris() ? target : nullptr;
}

void eNavMesh::GetPortalPosition(const eNavPortal& portal, mVector3& out) const {
    // An edge portal sits at the middle of its edge. A whole-triangle portal, or one whose edge
    // gives no midpoint, sits at the triangle's centre.
    if (portal.m_nEdge == 0 || !GetEdgeMidpoint(portal.m_nSourceTri, portal.m_nEdge, out))
        GetTriangleCentre(portal.m_nSourceTri, out);
    // The geometry helpers work relative to the mesh, so the origin is added last.
    out += m_origin;
}

// ---- building ----

void eNavMesh::CreateBasicNavMesh(int nTris) {
    cASSERT(m_navTris.GetSize() == 0 && m_navVerts.GetSize() == 0);
    // Works only on an empty mesh, so existing geometry is never overwritten.
    if (m_navTris.GetSize() != 0 || m_navVerts.GetSize() != 0) return;
    m_origin = mVector3(0.0f, 0.0f, 0.0f);
    // A larger request is only logged, and a single triangle is made whatever the number.
    if (nTris > 1) cLogWarning("CreateBasicNavMesh() with > 1 triangle needs to be implemented");
    const mVector3 corners[3] = {mVector3(-10.0f, 0.0f, 0.0f), mVector3(0.0f, 10.0f, 0.0f),
                                 mVector3(0.0f, 0.0f, 0.0f)};
    m_navVerts.SetSize(3, eNavVert());
    for (int k = 0; k < 3; ++k) m_navVerts[k] = eNavVert::Encode(corners[k]);
    eNavTri tri;
    for (int k = 0; k < 3; ++k) tri.m_nVerts[k] = static_cast<uint8_t>(k);
    m_navTris.SetSize(1, tri);
    // Needed to give the new triangle its bounds, a routing table of the right size and its lookup
    // cells.
    RebuildBounds();
}

// To be called after the triangles or vertices change. The routing table comes back zeroed at its
// new size, so earlier routes are gone and must be entered again with SetNextEdge.
void eNavMesh::RebuildBounds() {
    m_bounds.SetEmpty();
    m_nextEdgeTable.Free();
    m_nextEdgeTable.SetSize(TableBytes(GetNumNavTris()), 0);
    for (int t = 0; t < GetNumNavTris(); ++t) {
        mVector3 v[3];
        GetTriangleVerts(t, v);
        for (const mVector3& p : v) m_bounds.AddPoint(p);
    }
    BuildLookup();
    SetDirty();
}

// Lays a grid over the mesh's x and y extent and lists for each cell the triangles whose boxes
// touch it, so that a point query looks at a few triangles instead of all. It also gathers the
// triangles that have an open edge.
void eNavMesh::BuildLookup() {
    m_cellStart.Free();
    m_cellTris.Free();
    m_boundaryTris.Free();
    // A zero cell count tells GetCellTris that there is no grid, and it must hold for the early
    // returns below.
    m_nCellsX = m_nCellsY = 0;
    const int nTris = GetNumNavTris();
    if (nTris == 0) return;
    // Triangles reach a little past their box: a point within the edge tolerance counts as over.
    constexpr float MARGIN = 0.001f;
    constexpr int MAX_CELLS = 32;
    mBox box;
    for (int t = 0; t < nTris; ++t) {
        mVector3 v[3];
        GetTriangleVerts(t, v);
        for (const mVector3& p : v) box.AddPoint(p);
    }
    const float width = box.m_max.x - box.m_min.x + 2.0f * MARGIN,
                height = box.m_max.y - box.m_min.y + 2.0f * MARGIN;
    // Aims at about one cell per triangle. A box of 64 by 25 with 16 triangles gives a side of
    // about 10, hence 6 + 1 = 7 cells across and 2 + 1 = 3 down.
    const float cell = mSqrt(width * height / static_cast<float>(nTris));
    if (!(cell > 0.0f)) return;
    m_nCellsX = std::min(MAX_CELLS, std::max(1, static_cast<int>(width / cell) + 1));
    m_nCellsY = std::min(MAX_CELLS, std::max(1, static_cast<int>(height / cell) + 1));
    m_fCellX = box.m_min.x - MARGIN;
    m_fCellY = box.m_min.y - MARGIN;
    // One scale serves both axes, and the larger cell side is chosen so that the grid covers the
    // box both ways. For 7 by 3 cells over 64 by 25 the sides are 9.14 and 8.33, so 9.14 is used.
    m_fCellScale =
        1.0f / std::max(width / static_cast<float>(m_nCellsX), height / static_cast<float>(m_nCellsY));
    const int nCells = m_nCellsX * m_nCellsY;
    // Two passes over the triangles' cell ranges: the counts, then the lists in triangle order.
    auto range = [&](int t, int& x0, int& y0, int& x1, int& y1) {
        mVector3 v[3];
        GetTriangleVerts(t, v);
        const float lx = std::min(v[0].x, std::min(v[1].x, v[2].x)) - MARGIN;
        const float hx = std::max(v[0].x, std::max(v[1].x, v[2].x)) + MARGIN;
        const float ly = std::min(v[0].y, std::min(v[1].y, v[2].y)) - MARGIN;
        const float hy = std::max(v[0].y, std::max(v[1].y, v[2].y)) + MARGIN;
        // The clamp keeps a triangle at the rim in the last cell when the margin or rounding would
        // carry it one further.
        x0 = std::clamp(static_cast<int>((lx - m_fCellX) * m_fCellScale), 0, m_nCellsX - 1);
        x1 = std::clamp(static_cast<int>((hx - m_fCellX) * m_fCellScale), 0, m_nCellsX - 1);
        y0 = std::clamp(static_cast<int>((ly - m_fCellY) * m_fCellScale), 0, m_nCellsY - 1);
        y1 = std::clamp(static_cast<int>((hy - m_fCellY) * m_fCellScale), 0, m_nCellsY - 1);
    };
    auto onBoundary = [&](int t) {
        const eNavTri& tri = m_navTris[t];
        return tri.m_nNeighbours[0] == eNavTri::NONE || tri.m_nNeighbours[1] == eNavTri::NONE ||
               tri.m_nNeighbours[2] == eNavTri::NONE;
    };
    // A counting sort: each cell's end, then the triangles placed from the last, so that every
    // cell lists its triangles in ascending order and its start is left behind.
    m_cellStart.SetSize(nCells + 1, 0u);
    int boundary = 0;
    for (int t = 0; t < nTris; ++t) {
        int x0, y0, x1, y1;
        range(t, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ++m_cellStart[y * m_nCellsX + x];
        boundary += onBoundary(t);
    }
    // Running totals turn counts into ends: 2, 0, 3 becomes 2, 2, 5. Placing the triangles counts
    // each end back down to its start, leaving 0, 2, 2 with 5 as the closing entry.
    for (int c = 1; c < nCells; ++c) m_cellStart[c] += m_cellStart[c - 1];
    m_cellStart[nCells] = m_cellStart[nCells - 1];
    m_cellTris.SetSize(static_cast<int>(m_cellStart[nCells]), 0);
    for (int t = nTris - 1; t >= 0; --t) {
        int x0, y0, x1, y1;
        // The ranges must come out exactly as in the counting pass, or the entries of one cell
        // would run into another's.
        range(t, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m_cellTris[static_cast<int>(--m_cellStart[y * m_nCellsX + x])] = static_cast<uint8_t>(t);
    }
    // Sized from the count made in the first pass, and filled below in ascending order.
    m_boundaryTris.SetSize(boundary, 0);
    for (int t = 0, b = 0; t < nTris; ++t)
        if (onBoundary(t)) m_boundaryTris[b++] = static_cast<uint8_t>(t);
}

// Gives the triangles whose boxes reach the point's cell, which are candidates and not hits. The
// pointer leads into m_cellTris and is good only until the lookup is built again. A true result
// can still come with a count of 0.
bool eNavMesh::GetCellTris(const mVector3& local, const uint8_t*& first, int& count) const {
    first = nullptr;
    count = 0;
    if (m_nCellsX == 0) return false;
    const float fx = (local.x - m_fCellX) * m_fCellScale, fy = (local.y - m_fCellY) * m_fCellScale;
    // Tested as floats because converting an out-of-range float to int is undefined. The negated
    // form turns away NaN as well.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(m_nCellsX) &&
          fy < static_cast<float>(m_nCellsY)))
        return false;
    const int cell = static_cast<int>(fy) * m_nCellsX + static_cast<int>(fx);
    const uint32_t begin = m_cellStart[cell];
    first = m_cellTris.GetData() + begin;
    count = static_cast<int>(m_cellStart[cell + 1] - begin);
    return true;
}

// ---- routing table ----

int eNavMesh::GetNextEdge(int nTriSource, int nTriDest) const {
    const int n = GetNumNavTris();
    // 0 is the answer for a bad index, and also what a freshly cleared table holds, so it reads as
    // no route.
    if (nTriSource < 0 || nTriDest < 0 || nTriSource >= n || nTriDest >= n) return 0;
    // Each pair of triangles has two bits, in rows by source. With 5 triangles, source 2 and
    // destination 3 give bit 20 + 6 = 26, which is byte 3, shift 2. The bit number is even, so an
    // entry never crosses a byte.
    const int bit = 2 * n * nTriSource + 2 * nTriDest;
    if ((bit >> 3) >= m_nextEdgeTable.GetSize()) return 0;
    return (m_nextEdgeTable[bit >> 3] >> (bit & 7)) & 3;
}

void eNavMesh::SetNextEdge(int nTriSource, int nTriDest, int edge) {
    cASSERT(nTriSource < GetNumNavTris() && nTriDest < GetNumNavTris());
    const int n = GetNumNavTris();
    if (nTriSource < 0 || nTriDest < 0 || nTriSource >= n || nTriDest >= n) return;
    // Must match the layout used in GetNextEdge.
    const int bit = 2 * n * nTriSource + 2 * nTriDest;
    if ((bit >> 3) >= m_nextEdgeTable.GetSize()) return;
    uint8_t& byte = m_nextEdgeTable[bit >> 3];
    // The old two bits are cleared first, and the other three entries in the byte stay as they
    // are. Writing edge 1 at shift 2 into 0xFF gives 0xF3 and then 0xF7.
    byte = static_cast<uint8_t>((byte & ~(3 << (bit & 7))) | ((edge & 3) << (bit & 7)));
}
