// The navigation mesh's point queries and clamped movement.
#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "mmath/mlimits.h"

namespace {

// Stands in for unlimited height: the top of the search box in FindTriangleBelow, and the gap a
// first candidate must undercut in FindActiveNavMeshAt.
constexpr float BELOW_LIMIT = 10000.0f;

bool SameXY(const mVector3& a, const mVector3& b, float tolerance) {
    return mAbs(a.x - b.x) <= tolerance && mAbs(a.y - b.y) <= tolerance;
}

}  // namespace

namespace {

// The first edge of the triangle (corners v) that the segment start -> end crosses in x-y, an edge
// to exclude passed over; start becomes the crossing. The tests compare the numerators with the
// denominator, so only a crossing divides.
int ExitEdge(const mVector3 v[3], const eNavTri& t, mVector3& start, const mVector3& end, uint8_t* neighbour,
             bool* portal, int exclude) {
    const float dx = end.x - start.x, dy = end.y - start.y;
    for (int e = 0; e < 3; ++e) {
        const mVector3 &p = v[e], &q = v[e == 2 ? 0 : e + 1];
        const float ex = q.x - p.x, ey = q.y - p.y;
        // For a move from (0,0) to (10,0) against the edge (5,-1) to (5,3), den is -40, u is -10
        // and w is -20. After the sign flip u / den is 0.25 and w / den is 0.5, which puts the
        // crossing at (5,0), halfway through the move.
        float den = dy * ex - dx * ey;
        if (mAbs(den) < eNavMesh::EPSILON) continue;
        const float px = p.x - start.x, py = p.y - start.y;
        float u = dx * py - dy * px;  // along the edge, times den
        float w = ex * py - ey * px;  // along the move, times den
        if (den < 0.0f) {
            den = -den;
            u = -u;
            w = -w;
        }
        if (u < 0.0f || u > den || w < 0.0f || w > den) continue;
        // Skips the edge shared with the triangle just left. Without this, a walk that starts on
        // that edge would find a crossing at w = 0 and step straight back.
        if (exclude != eNavTri::NONE && t.m_nNeighbours[e] == exclude) continue;
        if (neighbour) *neighbour = t.m_nNeighbours[e];
        if (portal) *portal = (t.m_nFlags & (eNavTri::FLAG_PORTAL_EDGE1 << e)) != 0;
        // Interpolates along the edge and not along the move, so the crossing takes its height
        // from the edge's two corners.
        start.Lerp(p, q, u / den);
        return e + 1;
    }
    if (neighbour) *neighbour = eNavTri::NONE;
    if (portal) *portal = false;
    return eNavMesh::NAV_EDGE_INVALID;
}

// True when the local point lies over the triangle in x-y, its edges included: the segment from
// the centre crosses no edge, or crosses one at the point itself.
bool OverTriangle(const mVector3 v[3], const eNavTri& t, const mVector3& local) {
    constexpr float THIRD = 0.33333334f;
    mVector3 crossing;
    crossing.SetWeightedSum(v[0], THIRD, v[1], THIRD, v[2], THIRD);
    // A crossing at the point itself puts the point on the edge: it counts as inside, so points on
    // shared edges (whole-unit grid lines are common) belong to both triangles.
    return ExitEdge(v, t, crossing, local, nullptr, nullptr, eNavTri::NONE) == eNavMesh::NAV_EDGE_INVALID ||
           SameXY(crossing, local, eNavMesh::EPSILON);
}

// The height where a ray straight down meets the triangle, inclusive of its edges; false when it
// misses (outside, or no area in x-y).
bool DownwardHit(const mVector3 v[3], float x, float y, float& z) {
    const float e1x = v[1].x - v[0].x, e1y = v[1].y - v[0].y, e2x = v[2].x - v[0].x, e2y = v[2].y - v[0].y;
    // Twice the signed area in x-y; dividing by it makes the winding order irrelevant. For corners
    // (0,0,0), (4,0,8) and (0,4,0) and the point (1,1), det is 16, u and w are both 0.25, and z
    // becomes 0.25 * 8 = 2.
    const float det = e1x * e2y - e1y * e2x;
    if (mAbs(det) <= mEPSILON) return false;
    const float inv = 1.0f / det, tx = x - v[0].x, ty = y - v[0].y;
    const float u = (tx * e2y - ty * e2x) * inv, w = (e1x * ty - e1y * tx) * inv;
    if (u < 0.0f || w < 0.0f || u + w > 1.0f) return false;
    z = v[0].z + u * (v[1].z - v[0].z) + w * (v[2].z - v[0].z);
    return true;
}

}  // namespace

int eNavMesh::FindExitEdge(int tri, mVector3& start, const mVector3& end, uint8_t* neighbour, bool* portal,
                           int exclude) const {
    cASSERT(tri >= 0 && tri < GetNumNavTris());
    if (tri < 0 || tri >= GetNumNavTris()) {
        // Three equal corners make all denominators zero, so for a bad index ExitEdge leaves start
        // alone, sets the neighbour to NONE and reports no edge.
        mVector3 none[3] = {start, start, start};
        return ExitEdge(none, eNavTri(), start, end, neighbour, portal, exclude);
    }
    mVector3 v[3];
    Corners(tri, v);
    return ExitEdge(v, Tri(tri), start, end, neighbour, portal, exclude);
}

bool eNavMesh::IsOverTriangle(int tri, const mVector3& local) const {
    mVector3 v[3];
    Corners(tri, v);
    return OverTriangle(v, Tri(tri), local);
}

bool eNavMesh::ContainsPoint(const mVector3& point, int tri) const {
    cASSERT(tri >= 0 && tri < GetNumNavTris());
    if (tri < 0 || tri >= GetNumNavTris()) return false;
    mVector3 local;
    local.Sub(point, m_origin);
    mVector3 v[3];
    Corners(tri, v);
    // Rejects a point only when it is below all three corners. There is no upper limit, and a
    // point under a sloping triangle but above its lowest corner still counts as contained.
    if (local.z < v[0].z - EPSILON && local.z < v[1].z - EPSILON && local.z < v[2].z - EPSILON) return false;
    return OverTriangle(v, Tri(tri), local);
}

void eNavMesh::ProjectToTriangle(mVector3& local, int tri) const {
    cASSERT(tri >= 0 && tri < GetNumNavTris());
    if (tri < 0 || tri >= GetNumNavTris()) return;
    mVector3 v[3];
    Corners(tri, v);
    // The downward ray from above the highest vertex: where it hits, else the mean height.
    if (!DownwardHit(v, local.x, local.y, local.z)) local.z = (v[0].z + v[1].z + v[2].z) * 0.3333f;
}

// height receives the vertical gap between the point and the ground, not the ground's own height.
// With boundsOnly, true says just that the point is within the widened bounds: height is 0 and tri
// stays NONE.
bool eNavMesh::FindTriangleBelow(const mVector3& point, float* height, uint8_t* tri, bool boundsOnly) const {
    if (height) *height = -1.0f;
    if (tri) *tri = eNavTri::NONE;
    mVector3 local;
    local.Sub(point, m_origin);
    mBox box = m_bounds;
    // The bounds act as a footprint here. The raised top admits points far above the mesh, and the
    // floor lowered by EPSILON keeps a point on the lowest ground from being lost to rounding.
    box.m_max.z = BELOW_LIMIT;
    box.m_min.z -= EPSILON;
    if (box.ContainsPoint(local) != mVolume::FULL) return false;
    if (boundsOnly) {
        if (height) *height = 0.0f;
        return true;
    }
    int best = -1;
    float bestDiff = 0.0f;
    // Every triangle over the point is listed in its lookup cell.
    const uint8_t* cell = nullptr;
    int count = 0;
    GetCellTris(local, cell, count);
    for (int i = 0; i < count; ++i) {
        const int t = cell[i];
        if (!IsOverTriangle(t, local)) continue;
        mVector3 ground = local;
        ProjectToTriangle(ground, t);
        const float diff = local.z - ground.z;
        // Keeps the smallest gap that is not negative. With floors at 0 and 4, a point at 5 gets
        // the upper floor with gap 1, while a point at 3 gets the lower one, because the upper gap
        // is -1.
        if (diff < 0.0f || (best >= 0 && diff >= bestDiff)) continue;
        best = t;
        bestDiff = diff;
    }
    if (best < 0) return false;
    if (height) *height = bestDiff;
    if (tri) *tri = static_cast<uint8_t>(best);
    return true;
}

// The state of one LocatePosition scan.
struct eNavMesh::Locate {
    mVector3 m_local;
    bool m_bAllowOutside = false;
    bool m_bFound = false;
    bool m_bInside = false;
    bool m_bDone = false;  // without outside allowed the first triangle over the point ends it
    float m_fDist = 0.0f;
    mVector3 m_point;
    int m_nTri = 0;
    int m_nEdge = NAV_EDGE_INVALID;
};

// Offers one triangle to the scan. True means stop scanning, not merely found: after false a
// result may still sit in scan, so the caller reads m_bFound and m_bInside.
bool eNavMesh::LocateIn(int tri, Locate& scan) const {
    mVector3 v[3];
    Corners(tri, v);
    const mVector3& local = scan.m_local;
    if (v[0].z > local.z + EPSILON && v[1].z > local.z + EPSILON && v[2].z > local.z + EPSILON) return false;
    mVector3 crossing;
    crossing.SetWeightedSum(v[0], 0.333333f, v[1], 0.333333f, v[2], 0.333333f);
    uint8_t neighbour = eNavTri::NONE;
    const int edge = ExitEdge(v, Tri(tri), crossing, local, &neighbour, nullptr, eNavTri::NONE);
    if (edge == NAV_EDGE_INVALID || SameXY(crossing, local, EPSILON)) {
        if (!scan.m_bAllowOutside) {
            scan.m_bFound = scan.m_bInside = scan.m_bDone = true;
            scan.m_point = local;
            scan.m_nTri = tri;
            return true;
        }
        mVector3 ground = local;
        ProjectToTriangle(ground, tri);
        // x and y are equal, so this is the squared vertical gap, and among stacked triangles the
        // nearest in height wins.
        const float dist = mVector3::DistanceSq(local, ground);
        // The first triangle over the point outranks every point found outside.
        if (scan.m_bInside && dist >= scan.m_fDist) return false;
        scan.m_bFound = scan.m_bInside = true;
        scan.m_fDist = dist;
        scan.m_point = ground;
        scan.m_nTri = tri;
        scan.m_nEdge = NAV_EDGE_INVALID;
    } else if (!scan.m_bInside && neighbour == eNavTri::NONE) {
        // Measured to where the line from the triangle's centre leaves it. That ranks the
        // candidates but is not the nearest point of the edge, which LocatePosition works out
        // afterwards with ClosestPointOnEdge.
        const float dist = mVector3::DistanceSq(local, crossing);
        if (scan.m_bFound && dist >= scan.m_fDist) return false;
        scan.m_bFound = true;
        scan.m_fDist = dist;
        scan.m_point = crossing;
        scan.m_nTri = tri;
        scan.m_nEdge = edge;
    }
    return false;
}

// Tries the remembered triangle, then its three neighbours, then the lookup cell and last the
// boundary triangles, so small moves stay cheap. The first two stages leave the position's
// coordinates as they are. The mesh handle is set before the search and stays set on failure.
bool eNavMesh::LocatePosition(eNavPosition& pos, bool allowOutside, bool* inside) const {
    pos.m_hNavMesh = this;
    if (inside) *inside = false;
    const int nTris = GetNumNavTris();
    if (pos.m_nTri < nTris) {
        if (ContainsPoint(pos.m_position, pos.m_nTri)) {
            if (inside) *inside = true;
            return true;
        }
        for (int e = 1; e <= 3; ++e) {
            const int next = GetNeighbour(pos.m_nTri, e);
            if (next == eNavTri::NONE || !ContainsPoint(pos.m_position, next)) continue;
            pos.m_nTri = static_cast<uint8_t>(next);
            if (inside) *inside = true;
            return true;
        }
    }
    Locate scan;
    scan.m_local.Sub(pos.m_position, m_origin);
    scan.m_bAllowOutside = allowOutside;
    // The triangles over the point are all listed in its lookup cell, in the order of a full scan,
    // and the first of them outranks every point found outside; only when none is over the point
    // do the triangles with a boundary edge, the only ones that give points outside, decide.
    const uint8_t* cell = nullptr;
    int count = 0;
    GetCellTris(scan.m_local, cell, count);
    for (int i = 0; i < count && !LocateIn(cell[i], scan); ++i) {
    }
    if (!scan.m_bInside) {
        const mVector3 local = scan.m_local;
        // The cell pass may have recorded an outside point from the few triangles listed there.
        // Starting afresh lets the whole boundary list decide.
        scan = Locate();
        scan.m_local = local;
        scan.m_bAllowOutside = allowOutside;
        for (int i = 0; i < m_boundaryTris.GetSize() && !LocateIn(m_boundaryTris[i], scan); ++i) {
        }
    }
    if (!scan.m_bFound) return false;
    if (inside) *inside = scan.m_bInside;
    mVector3 point = scan.m_point;
    if (!scan.m_bInside && scan.m_nEdge != NAV_EDGE_INVALID) {
        point = scan.m_local;
        ClosestPointOnEdge(point, scan.m_nTri, scan.m_nEdge);
    }
    // When m_bDone is set the point was accepted as given, so the caller's coordinates stay
    // untouched instead of passing through the origin and back.
    if (!scan.m_bDone) pos.m_position.Add(point, m_origin);
    pos.m_nTri = static_cast<uint8_t>(scan.m_nTri);
    return true;
}

// Projects the point onto the edge and stays INSET away from an end it falls beyond. For an edge
// from (0,0) to (10,0), (7,3) becomes (7,0), (-1,2) becomes (0.02,0) and (12,3) becomes (9.98,0).
bool eNavMesh::ClosestPointOnEdge(mVector3& local, int tri, int edge) const {
    if (tri < 0 || tri >= GetNumNavTris() || edge < 1 || edge > 3) return false;
    constexpr float INSET = 0.02f;
    mVector3 ends[2];
    int indices[2];
    GetEdgeVerts(tri, edge, ends, indices);
    const mVector3 &a = ends[0], &b = ends[1];
    mVector3 ab, toPoint;
    ab.Sub(b, a);
    ab.Normalize();
    toPoint.Sub(local, a);
    toPoint.Normalize();
    if (toPoint.Dot(ab) < EPSILON) {
        local.SetAddScaled(a, ab, INSET);
        return true;
    }
    mVector3 r, ba;
    r.Sub(local, b);
    ba.SetScaled(ab, -1.0f);
    const float length = r.Length();
    const float cosine = length > 0.0f ? r.Dot(ba) / length : 0.0f;
    local.SetAddScaled(b, ba, cosine < EPSILON ? INSET : length * cosine);
    return true;
}

// Walks the segment from triangle to triangle until it ends, meets a boundary or enters a portal.
// A returned portal means pos already belongs to the target mesh and the rest of the move is still
// to be done; null means there is nothing more to walk.
const eNavPortal* eNavMesh::ClampLocalMovement(eNavPosition& pos, const mVector3& target,
                                               bool snapToGround) const {
    cASSERT(pos.m_nTri < GetNumNavTris());
    if (pos.m_nTri >= GetNumNavTris()) return nullptr;
    int current = pos.m_nTri;
    if (ContainsPoint(target, current)) {
        pos.m_position = target;
        return nullptr;
    }
    mVector3 start, end;
    start.Sub(pos.m_position, m_origin);
    end.Sub(target, m_origin);
    // There is nothing to walk in x-y, yet the target was not contained, for instance because it
    // lies below the triangle. The target's height is dropped; at most the old position is raised
    // to the ground.
    if (SameXY(start, end, EPSILON)) {
        if (snapToGround) {
            mVector3 ground = start;
            ProjectToTriangle(ground, current);
            if (start.z < ground.z + HEIGHT_OFFSET) pos.m_position.z = ground.z + HEIGHT_OFFSET + m_origin.z;
        }
        return nullptr;
    }
    // Passed as the excluded neighbour, so that the walk does not recross the edge it has just
    // come through.
    int previous = eNavTri::NONE;
    bool stopped = false;
    for (int step = 0; step < CLAMP_STEPS && !stopped; ++step) {
        uint8_t neighbour = eNavTri::NONE;
        bool portalEdge = false;
        const mVector3 from = start;
        const int edge = FindExitEdge(current, start, end, &neighbour, &portalEdge, previous);
        previous = current;
        if (neighbour != eNavTri::NONE) current = neighbour;
        if (portalEdge) {
            const eNavPortal* pPortal = FindPortal(current, 0);
#if !defined(KG_FINAL)
            if (!pPortal) {
                cFixedString text;
                text.Format("Portal collision reported, but portal entry not found in navmesh [%s]",
                            GetName());
                cASSERTMSG(pPortal != NULL, text.c_str());
            }
#endif
            // A destination the target mesh does not hold counts as no portal.
            if (pPortal && CheckedTarget(*pPortal)) {
                mVector3 travel;
                travel.Sub(end, from);
                travel.z = 0.0f;
                travel.Normalize();
                // Pushes the point a little past the crossing along the flat direction of the
                // move, so the walk in the target mesh does not begin exactly on the edge.
                start.AddScaled(travel, HEIGHT_OFFSET);
                // Triangle and mesh change together, since an index has meaning only in its own
                // mesh. The position is restored with this mesh's origin; the next
                // ClampLocalMovement subtracts the target's.
                pos.m_nTri = pPortal->m_nDestTri;
                pos.m_hNavMesh = pPortal->m_hTarget;
                pos.m_position.Add(start, m_origin);
                return pPortal;
            }
        }
        if (edge == NAV_EDGE_INVALID) start = end;
        // A missing neighbour covers both endings: the end lies in the current triangle, or the
        // walk hit a boundary edge and start stays at the crossing.
        stopped = neighbour == eNavTri::NONE;
    }
    if (!stopped) cLogWarning("ClampLocalMovement failed to find solution within 50 iterations");
    if (snapToGround) {
        mVector3 ground = start;
        ProjectToTriangle(ground, current);
        if (start.z < ground.z + HEIGHT_OFFSET) start.z = ground.z + HEIGHT_OFFSET;
    }
    pos.m_position.Add(start, m_origin);
    pos.m_nTri = static_cast<uint8_t>(current);
    return nullptr;
}

// ---- over the active list ----

eNavMesh* eNavMesh::FindActiveNavMeshAt(const mVector3& point, uint8_t* tri) {
    if (tri) *tri = eNavTri::NONE;
    if (s_nActiveNavMeshes <= 0) return nullptr;
    eNavMesh* best = nullptr;
    float bestHeight = BELOW_LIMIT;
    for (eNavMesh* mesh : s_activeNavMeshes) {
        float height = 0.0f;
        uint8_t found = eNavTri::NONE;
        if (!mesh || !mesh->FindTriangleBelow(point, &height, &found, false)) continue;
        // Picks the mesh whose ground is the least distance below the point. A tie keeps the
        // earlier mesh, and tri is written along with each new best so that the two match.
        if (height >= bestHeight) continue;
        best = mesh;
        bestHeight = height;
        if (tri) *tri = found;
    }
    return best;
}

// True means the position ended more than EPSILON from the target on some axis, whether a boundary
// stopped it or the ground snap raised it. An invalid position gives false as well.
bool eNavMesh::MoveNavPosition(eNavPosition& pos, const mVector3& target, bool snapToGround) {
    if (!pos.IsValid()) return false;
    for (int crossings = 0;;) {
        const eNavMesh* mesh = pos.GetNavMesh();
        if (!mesh || !mesh->ClampLocalMovement(pos, target, snapToGround)) break;
        // Portals that lead into each other would otherwise pass the position back and forth forever.
        if (++crossings >= MAX_CROSSINGS) {
            const eNavMesh* reached = pos.GetNavMesh();
            cLogWarning("MoveNavPosition stopped after %d portal crossings in NavMesh [%s]", crossings,
                        reached ? reached->GetName() : "<none>");
            break;
        }
    }
    const mVector3& p = pos.m_position;
    return mAbs(p.x - target.x) > EPSILON || mAbs(p.y - target.y) > EPSILON || mAbs(p.z - target.z) > EPSILON;
}

// Positive above the ground and negative below it. Zero is also the answer for an invalid position
// or a triangle out of range.
float eNavMesh::GetHeightAboveNavMesh(const eNavPosition& pos) {
    if (!pos.IsValid()) return 0.0f;
    const eNavMesh* mesh = pos.GetNavMesh();
    if (pos.m_nTri >= mesh->GetNumNavTris()) return 0.0f;
    mVector3 local;
    local.Sub(pos.m_position, mesh->m_origin);
    mVector3 ground = local;
    mesh->ProjectToTriangle(ground, pos.m_nTri);
    return local.z - ground.z;
}

bool eNavMesh::FindNavPosition(eNavPosition& pos) {
    if (s_nActiveNavMeshes <= 0) return false;
    const mVector3 point = pos.m_position;
    if (const eNavMesh* mesh = pos.GetNavMesh()) {
        // Works on a copy, because LocatePosition can succeed with a boundary point even when
        // outside is not allowed. The distance test accepts the result only if the point hardly
        // moved; otherwise the active meshes are searched from the original point.
        eNavPosition located = pos;
        if (mesh->LocatePosition(located, false, nullptr) &&
            mVector3::DistanceSq(located.m_position, point) <= EPSILON) {
            pos = located;
            return true;
        }
    }
    bool found = false, bestInside = false;
    float bestDist = 0.0f;
    eNavPosition best;
    for (const eNavMesh* mesh : s_activeNavMeshes) {
        if (!mesh || mesh->GetNumNavTris() == 0) continue;
        if (found) {
            mVector3 centre, size;
            mesh->m_bounds.GetCenter(centre);
            mesh->m_bounds.GetSize(size);
            centre += mesh->m_origin;
            const float radiusSq = size.LengthSq() * 0.25f;
            if (mVector3::DistanceSq(point, centre) - radiusSq > bestDist) continue;
        }
        eNavPosition candidate;
        candidate.Set(point, eNavTri::NONE, mesh);
        bool inside = false;
        if (!mesh->LocatePosition(candidate, true, &inside)) continue;
        const float dist = mVector3::DistanceSq(candidate.m_position, point);
        // A mesh with the point over it beats a nearer one without: inside at squared distance 9
        // wins over outside at 1. Between equals the distance decides, and a tie keeps the earlier
        // mesh.
        const bool better = !found || (inside && !bestInside) || (inside == bestInside && dist < bestDist);
        if (!better) continue;
        found = true;
        bestInside = inside;
        bestDist = dist;
        best = candidate;
    }
    if (found) pos = best;
    return found;
}
