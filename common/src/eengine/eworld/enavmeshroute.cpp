// Routing and steering over navigation meshes: the routing table turned into a walking direction by
// a funnel through the marked corner vertices, portals towards other meshes, ground distances and
// random placement.
#include "ccore/clog.h"
#include "ccore/crandom.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"

// The walker's view cone during one steering query, all in the x-y plane.
struct eNavMesh::Funnel {
    mVector3 m_axis;
    // Cosine of half the opening angle, so a narrower funnel has a larger value. A flat unit
    // direction is inside when its dot product with m_axis reaches it.
    float m_fCos = 0.0f;
    mVector3 m_sides[2];
    bool m_bOpen = false;

    // Needs unit sides, so that their normalised sum bisects them, and must run after the sides
    // change. Sides (1,0) and (0,1) give the axis (0.707,0.707) and m_fCos 0.707, the cosine of 45
    // degrees.
    void SetAxis() {
        m_axis.Add(m_sides[0], m_sides[1]);
        m_axis.Normalize();
        m_fCos = m_axis.Dot(m_sides[0]);
    }
};

namespace {

// Once the funnel is this narrow (five degrees) looking further ahead changes nothing.
constexpr float NARROW_COS = 0.99619f;
// Recursion levels allowed to FindPortalTo. The last level can still use a direct portal, so a
// chain has at most six portals.
constexpr int PORTAL_SEARCH_DEPTH = 5;

mVector3 Flat(const mVector3& v) { return mVector3(v.x, v.y, 0.0f); }

mVector3 FlatDirection(const mVector3& from, const mVector3& to) {
    mVector3 d(to.x - from.x, to.y - from.y, 0.0f);
    d.Normalize();
    return d;
}

}  // namespace

// Works in flat mesh-local coordinates, and point must be flat too, because it is measured against
// the flattened ends. An edge no longer than the radius, or with an end closer to the point than
// that, is returned whole.
void eNavMesh::GetFunnelEdge(int tri, int edge, const mVector3& point, float radius, mVector3& a,
                             mVector3& b) const {
    mVector3 ends[2];
    int indices[2];
    GetEdgeVerts(tri, edge, ends, indices);
    a = Flat(ends[0]);
    b = Flat(ends[1]);
    if (radius <= 0.0f) return;
    const float length = mVector3::Distance(a, b);
    if (mVector3::Distance(a, point) < radius || mVector3::Distance(b, point) < radius || length <= radius)
        return;
    // Keeps the walker a radius away from the corners it passes.
    mVector3 along;
    along.Sub(b, a);
    along.Scale(1.0f / length);
    a.AddScaled(along, radius);
    b.AddScaled(along, -radius);
}

// False leaves the funnel closed when the edge has no corner to steer around; GetPathDirection
// then tries again at the next edge of the route.
bool eNavMesh::OpenFunnel(int tri, int edge, const mVector3& point, Funnel& funnel, float radius) const {
    int corners[2];
    if (!GetEdgeCornerVerts(tri, edge, corners)) return false;
    mVector3 a, b;
    GetFunnelEdge(tri, edge, point, radius, a, b);
    if (corners[0] >= 0 && corners[1] >= 0) {
        funnel.m_sides[0] = FlatDirection(point, a);
        funnel.m_sides[1] = FlatDirection(point, b);
    } else {
        // One corner gives one real side; the other is turned from it towards the middle of the
        // edge by a tenth of the unnormalised offset. Seen from (0,0), a corner at (10,0) and a
        // middle at (10,5) give (1,0) + (1,0.5), a funnel of about 14 degrees.
        const mVector3 corner = FlatDirection(point, corners[0] >= 0 ? a : b);
        mVector3 mid;
        mid.Lerp(a, b, 0.5f);
        mVector3 towardsMid;
        towardsMid.Sub(mid, point);
        funnel.m_sides[0] = corner;
        funnel.m_sides[1].SetAddScaled(corner, towardsMid, 0.1f);
        funnel.m_sides[1].Normalize();
    }
    funnel.SetAxis();
    funnel.m_bOpen = true;
    return true;
}

bool eNavMesh::NarrowFunnel(int tri, int edge, const mVector3& point, Funnel& funnel, float radius) const {
    int corners[2];
    if (!GetEdgeCornerVerts(tri, edge, corners)) return false;
    mVector3 ends[2];
    GetFunnelEdge(tri, edge, point, radius, ends[0], ends[1]);
    mVector3 dirs[2];
    float cosines[2] = {-2.0f, -2.0f};
    for (int k = 0; k < 2; ++k) {
        if (corners[k] < 0) continue;
        dirs[k] = FlatDirection(point, ends[k]);
        cosines[k] = dirs[k].Dot(funnel.m_axis);
    }
    // With both corners inside, the funnel shrinks to this edge. Otherwise the edge's middle must
    // lie inside, and the first corner found inside then replaces one side.
    if (cosines[0] >= funnel.m_fCos && cosines[1] >= funnel.m_fCos) {
        funnel.m_sides[0] = dirs[0];
        funnel.m_sides[1] = dirs[1];
        funnel.SetAxis();
        return true;
    }
    mVector3 mid;
    mid.Lerp(ends[0], ends[1], 0.5f);
    const mVector3 towardsMid = FlatDirection(point, mid);
    if (towardsMid.Dot(funnel.m_axis) <= funnel.m_fCos) return false;
    for (int k = 0; k < 2; ++k) {
        if (cosines[k] <= 0.0f || cosines[k] <= funnel.m_fCos) continue;
        mVector3 endSide, side0;
        // Seen from the middle direction, a positive dot product puts the corner on the same hand
        // as side 0. With middle (1,0), corner (0.98,0.2) and side 0 (0.8,0.6) it is 0.124, so
        // side 0 moves in.
        endSide.Sub(dirs[k], towardsMid);
        side0.Sub(funnel.m_sides[0], towardsMid);
        funnel.m_sides[endSide.Dot(side0) > 0.0f ? 0 : 1] = dirs[k];
        funnel.SetAxis();
        return true;
    }
    return false;
}

// Starts from the straight direction to the goal and bends it as the funnel takes in the edges of
// the route. Running out of nMaxSteps still returns true with the direction reached so far; on
// false dir is not written.
bool eNavMesh::GetPathDirection(mVector3& dir, const eNavPosition& from, const eNavPosition& to,
                                int nMaxSteps, float radius) const {
    if (from.m_hNavMesh != to.m_hNavMesh) return false;
    mVector3 direct = FlatDirection(from.m_position, to.m_position);
    if (from.m_nTri == to.m_nTri) {
        dir = direct;
        return true;
    }
    int edge = GetNextEdge(from.m_nTri, to.m_nTri);
    if (edge == NAV_EDGE_INVALID) return false;
    mVector3 point;
    point.Sub(from.m_position, m_origin);
    point.z = 0.0f;
    Funnel funnel;
    OpenFunnel(from.m_nTri, edge, point, funnel, radius);
    int current = from.m_nTri;
    const int steps = nMaxSteps > 1 ? nMaxSteps : 1;
    for (int step = 0; step < steps; ++step) {
        const int next = GetNeighbour(current, edge);
        const int nextEdge = next == eNavTri::NONE ? NAV_EDGE_INVALID : GetNextEdge(next, to.m_nTri);
        const bool last = next == to.m_nTri || nextEdge == NAV_EDGE_INVALID || next == eNavTri::NONE;
        bool blocked = false;
        if (!last) {
            const bool inStart = current == from.m_nTri;
            if (!funnel.m_bOpen) {
                OpenFunnel(next, nextEdge, point, funnel, radius);
            } else if (!NarrowFunnel(next, nextEdge, point, funnel, radius)) {
                // Failing to narrow is tolerated on the step out of the start triangle; further
                // along it ends the look-ahead.
                blocked = !inStart;
            }
            current = next;
            edge = nextEdge;
        }
        if (funnel.m_bOpen) {
            const float cosine = direct.Dot(funnel.m_axis);
            // Outside the funnel the direction snaps to the nearer side: with a half-angle of 30
            // degrees, a goal 50 degrees off the axis becomes the side at 30. The next step tests
            // this bent direction, not the original one.
            if (cosine < 0.0f || cosine < funnel.m_fCos)
                direct = direct.Dot(funnel.m_sides[0]) >= direct.Dot(funnel.m_sides[1]) ? funnel.m_sides[0]
                                                                                        : funnel.m_sides[1];
        }
        if (last || blocked || (funnel.m_bOpen && funnel.m_fCos > NARROW_COS)) break;
    }
    dir = direct;
    return true;
}

const eNavPortal* eNavMesh::FindPortalTo(const mVector3& point, const eNavMesh* target, int depth,
                                         float* cost, int nExcludeTri) const {
    const eNavPortal* best = nullptr;
    float bestCost = 0.0f;
    for (int i = 0; i < GetNumPortals(); ++i) {
        const eNavPortal& portal = m_portals[i];
        if (!target || portal.m_hTarget.Get() != target) continue;
        mVector3 at;
        GetPortalPosition(portal, at);
        const float dist = mVector3::DistanceSq(at, point);
        if (best && dist >= bestCost) continue;
        best = &portal;
        bestCost = dist;
    }
    // Chains through other meshes are tried only when no portal leads to the target directly, so a
    // direct portal wins even if it is farther away.
    if (!best && depth > 0) {
        for (int i = 0; i < GetNumPortals(); ++i) {
            const eNavPortal& portal = m_portals[i];
            const eNavMesh* next = portal.m_hTarget.Get();
            // Skips a portal leading into the triangle the search has just come from, so it does
            // not turn straight back; depth bounds longer loops.
            if (!next || portal.m_nDestTri == nExcludeTri) continue;
            mVector3 at;
            GetPortalPosition(portal, at);
            float rest = 0.0f;
            if (!next->FindPortalTo(at, target, depth - 1, &rest, portal.m_nSourceTri)) continue;
            // A sum of squared legs, good for ranking but not a length: legs of 3 and 4 cost 25.
            const float total = mVector3::DistanceSq(at, point) + rest;
            if (best && total >= bestCost) continue;
            best = &portal;
            bestCost = total;
        }
    }
    if (best && cost) *cost = bestCost;
    return best;
}

bool eNavMesh::GetDirectionTo(mVector3& dir, const eNavPosition& from, const eNavPosition& to, int nMaxSteps,
                              float radius) {
    if (!from.IsValid() || !to.IsValid()) return false;
    const eNavMesh* mesh = from.GetNavMesh();
    const eNavMesh* target = to.GetNavMesh();
    if (mesh == target) return mesh->GetPathDirection(dir, from, to, nMaxSteps, radius);
    if (from.m_nTri >= mesh->GetNumNavTris()) return false;
    // Measuring from the triangle's centre ties the choice of portal to the triangle, so it does
    // not flip while the walker moves inside it.
    mVector3 centre;
    mesh->GetTriangleCentre(from.m_nTri, centre);
    centre += mesh->m_origin;
    const eNavPortal* portal =
        mesh->FindPortalTo(centre, target, PORTAL_SEARCH_DEPTH, nullptr, eNavTri::NONE);
    if (!portal) return false;
    mVector3 goal;
    if (portal->m_nEdge != NAV_EDGE_INVALID) {
        mVector3 ends[2];
        int indices[2];
        mesh->GetEdgeVerts(portal->m_nSourceTri, portal->m_nEdge, ends, indices);
        if (from.m_nTri == portal->m_nSourceTri) {
            mVector3 f, ab, fa, fb;
            f.Sub(from.m_position, mesh->m_origin);
            ab.Sub(ends[1], ends[0]);
            fa.Sub(f, ends[0]);
            fb.Sub(f, ends[1]);
            ab.z = fa.z = fb.z = 0.0f;
            // Well inside the portal edge's span: straight across it.
            if (fa.Dot(ab) > 0.01f && -fb.Dot(ab) > 0.01f) {
                mesh->GetEdgeOutwardNormal(portal->m_nSourceTri, portal->m_nEdge, dir);
                return true;
            }
        }
        goal.Lerp(ends[0], ends[1], 0.5f);
    } else {
        mesh->GetTriangleCentre(portal->m_nSourceTri, goal);
    }
    goal += mesh->m_origin;
    // Turns the portal into a goal on the starting mesh, so the route within one mesh leads there.
    // Later portals of a chain are left to calls made after the crossing.
    eNavPosition waypoint;
    waypoint.Set(goal, portal->m_nSourceTri, mesh);
    return mesh->GetPathDirection(dir, from, waypoint, nMaxSteps, radius);
}

float eNavMesh::GetNavDistanceSq(const eNavPosition& a, const eNavPosition& b) {
    const eNavMesh* meshA = a.GetNavMesh();
    const eNavMesh* meshB = b.GetNavMesh();
    if (!meshA || !meshB) return -1.0f;
    auto ground = [](const eNavMesh* mesh, const eNavPosition& pos) {
        mVector3 local;
        local.Sub(pos.m_position, mesh->m_origin);
        // ProjectToTriangle overwrites this height, so the offset survives only for a triangle
        // index out of range.
        local.z += HEIGHT_OFFSET;
        if (pos.m_nTri < mesh->GetNumNavTris()) mesh->ProjectToTriangle(local, pos.m_nTri);
        return local;
    };
    mVector3 pa = ground(meshA, a), pb = ground(meshB, b);
    if (meshA != meshB) {
        pa += meshA->m_origin;
        pb += meshB->m_origin;
    }
    return mVector3::DistanceSq(pa, pb);
}

bool eNavMesh::MoveToRandomPoint(eNavPosition& pos, float distance, const mVector3* direction,
                                 bool followPortals) {
    if (!pos.IsValid()) return false;
    const eNavMesh* mesh = pos.GetNavMesh();
    if (mesh->GetNumNavTris() == 0) return false;
    mVector3 heading;
    if (direction) {
        heading = *direction;
    } else {
        heading.SetHeading(179.9f * cGameRandSigned());
    }
    pos.m_position.AddScaled(heading, distance);
    // From far above, ground is not rejected for being higher than the point, and among stacked
    // triangles the topmost is the nearest.
    pos.m_position.z = 10000.0f;
    pos.m_nTri = eNavTri::NONE;
    // The search serves to pick a triangle, since the coordinates are replaced at the end. If it
    // finds nothing, a random triangle is used.
    if (!mesh->LocatePosition(pos, true, nullptr))
        pos.m_nTri = static_cast<uint8_t>(static_cast<float>(mesh->GetNumNavTris() - 1) * cGameRandFloat());
    if (followPortals) {
        if (const eNavPortal* portal = mesh->FindPortal(pos.m_nTri, 0)) {
            if (!portal->m_hTarget.Get())
                cLogWarning("NavMesh [%s] portal linked to NULL NavMesh.", mesh->GetName());
            mesh = CheckedTarget(*portal);
            if (!mesh) return false;
            pos.m_hNavMesh = mesh;
            pos.m_nTri = portal->m_nDestTri;
        }
    }
    mVector3 v[3];
    mesh->GetTriangleVerts(pos.m_nTri, v);
    // The fractions go along the first edge and then towards the third corner. For (0,0), (4,0)
    // and (0,4) with both at 0.5, the point is (2,0) and then (1,2). The 0.05 margin keeps it off
    // the edges.
    const float a = 0.05f + 0.9f * cGameRandFloat();
    const float b = 0.05f + 0.9f * cGameRandFloat();
    mVector3 p;
    p.Lerp(v[0], v[1], a);
    p.Lerp(v[2], b);
    pos.m_position.Add(p, mesh->m_origin);
    return true;
}
