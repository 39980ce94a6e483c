/*
 * Builds a navigation mesh from plain triangles and joins separate meshes with portals. Build
 * checks the whole input before it writes anything, then stores vertices and triangles and derives
 * the rest in a fixed order: neighbours first, because the corner marks and the routing table both
 * read them. LinkPortals works on two meshes already built, since it takes an edge without a
 * neighbour as a boundary.
 */
#include "enavmeshbuilder.h"

#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <utility>

#include "eengine/eworld/enavmesh.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// Vertices of two meshes closer than this coincide (half the fixed-point step).
constexpr float SAME_POINT = 1.0f / 256.0f;

// Compares each axis on its own, so the tolerance is a small cube and not a sphere.
bool SamePoint(const mVector3& a, const mVector3& b) {
    return std::fabs(a.x - b.x) <= SAME_POINT && std::fabs(a.y - b.y) <= SAME_POINT &&
           std::fabs(a.z - b.z) <= SAME_POINT;
}

}  // namespace

bool eNavMeshBuilder::Build(eNavMesh& mesh, const Input& input, const mVector3& origin) {
    const int nVerts = static_cast<int>(input.m_verts.size());
    const int nTris = static_cast<int>(input.m_indices.size() / 3);
    // Only an empty mesh is filled. This and the checks below come before the first write, so a
    // refusal leaves the mesh as it was.
    if (mesh.GetNumNavTris() != 0 || mesh.GetNumNavVerts() != 0) return false;
    if (nTris > eNavMesh::MAX_TRIS || nVerts > eNavMesh::MAX_VERTS) return false;
    for (int i : input.m_indices)
        if (i < 0 || i >= nVerts) return false;
    // Offsets are checked in steps of 1/128 against a signed 16-bit range: 255.9 units from the
    // origin gives 32755.2 and passes, while 256 gives 32768 and fails.
    for (const mVector3& v : input.m_verts)
        for (int k = 0; k < 3; ++k)
            if (std::fabs((v[k] - origin[k]) * 128.0f) > 32767.0f) return false;
    mesh.m_origin = origin;
    mesh.m_navVerts.SetSize(nVerts, eNavVert());
    for (int i = 0; i < nVerts; ++i) {
        mVector3 local;
        local.Sub(input.m_verts[i], origin);
        mesh.m_navVerts[i] = eNavVert::Encode(local);
    }
    // FillNeighbours writes only shared edges, so a boundary edge keeps the neighbour value that
    // eNavTri() gave it; the later steps compare that with eNavTri::NONE.
    mesh.m_navTris.SetSize(nTris, eNavTri());
    for (int t = 0; t < nTris; ++t)
        for (int k = 0; k < 3; ++k)
            mesh.m_navTris[t].m_nVerts[k] = static_cast<uint8_t>(input.m_indices[3 * t + k]);
    FillNeighbours(mesh);
    MarkCorners(mesh);
    mesh.RebuildBounds();
    FillRoutingTable(mesh);
    return true;
}

// Links triangles through shared vertex indices, not positions: two triangles that use separate
// vertices at the same place stay unlinked.
void eNavMeshBuilder::FillNeighbours(eNavMesh& mesh) {
    // Each undirected edge, by its two vertex indices, to the triangle edges that use it.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
    for (int t = 0; t < mesh.GetNumNavTris(); ++t) {
        const eNavTri& tri = mesh.m_navTris[t];
        for (int e = 0; e < 3; ++e) {
            const int a = tri.m_nVerts[e], b = tri.m_nVerts[(e + 1) % 3];
            // The smaller index comes first, so an edge run as 4 to 2 by one triangle and 2 to 4
            // by the other has the one key (2, 4).
            edges[{std::min(a, b), std::max(a, b)}].push_back({t, e});
        }
    }
    for (const auto& entry : edges) {
        const auto& users = entry.second;
        if (users.size() != 2) continue;  // boundary, or more than two triangles: not walkable across
        mesh.m_navTris[users[0].first].m_nNeighbours[users[0].second] = static_cast<uint8_t>(users[1].first);
        mesh.m_navTris[users[1].first].m_nNeighbours[users[1].second] = static_cast<uint8_t>(users[0].first);
    }
}

// Adds up the triangle angles around each vertex, seen from above (z is ignored), and flags
// boundary vertices whose sum exceeds 180 degrees. Where a floor bends around one missing cell the
// sum is 270 and the vertex is a corner; along a straight wall it is 180 and at an outer corner
// 90, so neither is.
void eNavMeshBuilder::MarkCorners(eNavMesh& mesh) {
    const int nVerts = mesh.GetNumNavVerts();
    std::vector<double> angle(nVerts, 0.0);
    std::vector<bool> boundary(nVerts, false);
    for (int t = 0; t < mesh.GetNumNavTris(); ++t) {
        const eNavTri& tri = mesh.m_navTris[t];
        for (int k = 0; k < 3; ++k) {
            const mVector3 p = mesh.GetVert(tri.m_nVerts[k]);
            const mVector3 a = mesh.GetVert(tri.m_nVerts[(k + 1) % 3]);
            const mVector3 b = mesh.GetVert(tri.m_nVerts[(k + 2) % 3]);
            const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y;
            // The angle from cross and dot product; the absolute value makes it independent of the
            // winding. Arms (1, 0) and (0, 1) give atan2(1, 0), a quarter turn.
            angle[tri.m_nVerts[k]] += std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
            // Edge k runs from vertex k to the next, so an open edge puts both of them on the
            // boundary.
            if (tri.m_nNeighbours[k] == eNavTri::NONE) {
                boundary[tri.m_nVerts[k]] = true;
                boundary[tri.m_nVerts[(k + 1) % 3]] = true;
            }
        }
    }
    // A second pass, because a sum is complete only once every triangle has been visited. The flag
    // is set in each triangle that uses the vertex.
    for (int t = 0; t < mesh.GetNumNavTris(); ++t) {
        eNavTri& tri = mesh.m_navTris[t];
        for (int k = 0; k < 3; ++k) {
            const int v = tri.m_nVerts[k];
            // An interior vertex sums to 360 degrees, so the boundary test is needed as well. The
            // small margin keeps rounded positions along a straight wall from counting as corners.
            if (boundary[v] && angle[v] > PI + 1e-3)
                tri.m_nFlags |= static_cast<uint8_t>(eNavTri::FLAG_CORNER0 << k);
        }
    }
}

// The edge must have a neighbour; the callers here test for NONE first. Seen from the other side
// the same two legs are added, so the cost is equal both ways.
double eNavMeshBuilder::CrossingCost(const eNavMesh& mesh, int tri, int edge) {
    const int next = mesh.GetNeighbour(tri, edge);
    mVector3 from, mid, to;
    mesh.GetTriangleCentre(tri, from);
    mesh.GetEdgeMidpoint(tri, edge, mid);
    mesh.GetTriangleCentre(next, to);
    return static_cast<double>(mVector3::Distance(from, mid)) +
           static_cast<double>(mVector3::Distance(mid, to));
}

// Runs one Dijkstra search per destination, then lets each source choose its first edge from the
// finished distances. Pairs with no route, and a triangle paired with itself, get no SetNextEdge
// call.
void eNavMeshBuilder::FillRoutingTable(eNavMesh& mesh) {
    const int n = mesh.GetNumNavTris();
    const double INF = std::numeric_limits<double>::infinity();
    std::vector<double> dist(n);
    using Entry = std::pair<double, int>;
    for (int dest = 0; dest < n; ++dest) {
        // Costs are symmetric, so one search from the destination gives every source's distance.
        dist.assign(n, INF);
        // std::greater puts the cheapest entry on top, where the default order would put the
        // dearest.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        dist[dest] = 0.0;
        open.push({0.0, dest});
        while (!open.empty()) {
            const auto [d, t] = open.top();
            open.pop();
            // A triangle is pushed again whenever its distance drops, so older, dearer entries are
            // still queued and are passed over here.
            if (d > dist[t]) continue;
            for (int e = 1; e <= 3; ++e) {
                const int next = mesh.GetNeighbour(t, e);
                if (next == eNavTri::NONE) continue;
                const double nd = d + CrossingCost(mesh, t, e);
                if (nd < dist[next]) {
                    dist[next] = nd;
                    open.push({nd, next});
                }
            }
        }
        for (int src = 0; src < n; ++src) {
            if (src == dest || dist[src] == INF) continue;
            int bestEdge = eNavMesh::NAV_EDGE_INVALID;
            double best = INF;
            for (int e = 1; e <= 3; ++e) {
                const int next = mesh.GetNeighbour(src, e);
                if (next == eNavTri::NONE || dist[next] == INF) continue;
                const double via = CrossingCost(mesh, src, e) + dist[next];
                // Strictly less, so the first edge keeps a tie: 2 + 3 through edge 1 stays ahead
                // of 1 + 4 through edge 3.
                if (via < best) {
                    best = via;
                    bestEdge = e;
                }
            }
            mesh.SetNextEdge(src, dest, bestEdge);
        }
    }
}

int eNavMeshBuilder::LinkPortals(eNavMesh& a, eNavMesh& b) {
    int links = 0;
    for (int ta = 0; ta < a.GetNumNavTris(); ++ta) {
        for (int ea = 1; ea <= 3; ++ea) {
            if (a.GetNeighbour(ta, ea) != eNavTri::NONE) continue;
            mVector3 pa[2];
            int ia[2];
            a.GetEdgeVerts(ta, ea, pa, ia);
            // Vertices are stored relative to each mesh's own origin, so both sides are moved to
            // world space before they are compared.
            for (mVector3& p : pa) p += a.GetOrigin();
            for (int tb = 0; tb < b.GetNumNavTris(); ++tb) {
                for (int eb = 1; eb <= 3; ++eb) {
                    if (b.GetNeighbour(tb, eb) != eNavTri::NONE) continue;
                    mVector3 pb[2];
                    int ib[2];
                    b.GetEdgeVerts(tb, eb, pb, ib);
                    for (mVector3& p : pb) p += b.GetOrigin();
                    // Either order matches, since neighbouring meshes wound alike run along their
                    // common edge in opposite directions.
                    const bool same = (SamePoint(pa[0], pb[0]) && SamePoint(pa[1], pb[1])) ||
                                      (SamePoint(pa[0], pb[1]) && SamePoint(pa[1], pb[0]));
                    if (!same) continue;
                    a.AddPortal(ta, ea, &b, tb);
                    b.AddPortal(tb, eb, &a, ta);
                    ++links;
                }
            }
        }
    }
    return links;
}
