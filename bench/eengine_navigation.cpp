// Navigation queries beside their baselines, on one 254-triangle floor with two walls:
//   GetDirectionTo (routing table and funnel) for random pairs, beside a plain A* over the same
//   triangle graph that returns the first edge, and beside Detour's findPath + findStraightPath;
//   FindNavPosition and MoveNavPosition per call, beside Detour's findNearestPoly and
//   moveAlongSurface; GetClosestParam on a 1,000-point path beside a double-precision loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <queue>
#include <random>
#include <vector>

#include "ccore/cgroupt.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/estartup.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "eengine/eworld/epath.h"
#include "enavmeshbuilder.h"

#if defined(KG_BENCH_DETOUR)
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#endif

namespace {

// Runs navigation queries and their baselines over inputs prepared once. Floor starts the engine,
// builds the mesh and draws the query points; DetourFloor converts that same mesh and those same
// start and end points, so it depends on Floor. LongPath holds a separate random path and its
// queries. Each timed loop picks its input with a mask instead of a division, which requires this
// count to be a power of two: after index 1023, 1024 & 1023 gives 0.
constexpr int PAIRS = 1024;

// 17 x 8 unit cells less two walls (x = 5, y 1-5 and x = 11, y 3-6): 254 triangles.
bool IsWall(int x, int y) { return (x == 5 && y >= 1 && y <= 5) || (x == 11 && y >= 3 && y <= 6); }

struct cFloor {
    cStaticMemPool m_pool{"BenchNavigation", 0x400000, 0};
    eNavMeshGroup* m_pGroup = nullptr;
    eNavMesh* m_pMesh = nullptr;
    eNavMeshBuilder::Input m_input;
    std::vector<eNavPosition> m_from, m_to;
    std::vector<mVector3> m_points, m_moves;

    cFloor() {
        // The core and engine startup lists run before any engine object is created.
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        // The group is built in place in pool memory. The floor is kept for the whole run, so
        // nothing destroys it.
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(eNavMeshGroup), 16, "bench", __LINE__);
        m_pGroup = new (memory) eNavMeshGroup(nullptr, true);
        m_pMesh = static_cast<eNavMesh*>(
            m_pGroup->CreateObject(eNavMesh::Type(), cGUID(0xBE, 1), &m_pool, false, true));
        m_input = eNavMeshBuilder::Grid(mVector3(0.0f, 0.0f, 0.0f), 17, 8, 1.0f, IsWall);
        // Makes the floor uneven before the mesh is built from it. Heights run from 0 to 0.1875:
        // the vertex at x = 3, y = 1 gets (3 + 2) % 4 = 1 step, which is 0.0625.
        for (mVector3& v : m_input.m_verts)
            v.z = 0.0625f * static_cast<float>((static_cast<int>(v.x) + 2 * static_cast<int>(v.y)) % 4);
        if (!eNavMeshBuilder::Build(*m_pMesh, m_input, mVector3(0.0f, 0.0f, 0.0f))) std::abort();
        m_pMesh->SetActive(true);
        std::mt19937 random(42);
        std::uniform_real_distribution<float> ux(0.05f, 16.95f), uy(0.05f, 7.95f), turn(0.0f, 6.2831853f);
        // Draws until there are 1024 pairs with both ends on the floor. A pair with an end in a
        // wall is skipped whole, so the four lists stay the same length and share one index.
        while (static_cast<int>(m_from.size()) < PAIRS) {
            eNavPosition a = Place(mVector3(ux(random), uy(random), 2.0f));
            eNavPosition b = Place(mVector3(ux(random), uy(random), 2.0f));
            if (!a.IsValid() || !b.IsValid()) continue;
            m_from.push_back(a);
            m_to.push_back(b);
            // Not tested against the walls, so some of these points may have no floor below them.
            m_points.push_back(mVector3(ux(random), uy(random), 1.0f));
            const float angle = turn(random);
            // A horizontal step of length 0.5 in a random direction.
            m_moves.push_back(mVector3(0.5f * std::cos(angle), 0.5f * std::sin(angle), 0.0f));
        }
    }
    eNavPosition Place(const mVector3& p) const {
        eNavPosition pos;
        // 255 stands for no triangle, which the mesh's indices 0 to 253 leave free.
        pos.Set(p, 255, m_pMesh);
        // Puts the mark back after a failed search, so the caller's IsValid test sees a position
        // without a triangle.
        if (!m_pMesh->LocatePosition(pos, false, nullptr)) pos.m_nTri = 255;
        return pos;
    }
};

cFloor& Floor() {
    // Built on first use and not deleted, so no teardown runs at exit.
    static cFloor* s_pFloor = new cFloor;
    return *s_pFloor;
}

// ---- routing ----

void BM_GetDirectionTo(benchmark::State& state) {
    cFloor& floor = Floor();
    int i = 0;
    mVector3 dir;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eNavMesh::GetDirectionTo(dir, floor.m_from[i], floor.m_to[i], 16, 0.3f));
        // The direction is an output argument; marking it as used as well keeps the compiler from
        // discarding its computation.
        benchmark::DoNotOptimize(dir);
        i = (i + 1) & (PAIRS - 1);
    }
}
BENCHMARK(BM_GetDirectionTo);

// The first edge of the shortest route by A* over the triangle graph (centres joined through edge
// midpoints, the builder's weights), with the straight-line distance between centres as the guess.
class cAStar {
public:
    // Centres and crossing costs are worked out here once, so that FirstEdge times the search and
    // not the geometry.
    explicit cAStar(const eNavMesh& mesh) : m_mesh(mesh), m_nTris(mesh.GetNumNavTris()) {
        m_centres.resize(m_nTris);
        m_costs.resize(m_nTris * 3);
        for (int t = 0; t < m_nTris; ++t) {
            m_mesh.GetTriangleCentre(t, m_centres[t]);
            // Edges are numbered from 1, so edge 3 of triangle 2 is stored at 2 * 3 + 3 - 1 = 8. A
            // border edge gets 0, which FirstEdge doesn't read because it skips neighbour 255.
            for (int e = 1; e <= 3; ++e)
                m_costs[t * 3 + e - 1] = mesh.GetNeighbour(t, e) == 255
                                             ? 0.0f
                                             : static_cast<float>(eNavMeshBuilder::CrossingCost(mesh, t, e));
        }
        m_g.resize(m_nTris);
        m_first.resize(m_nTris);
        m_closed.resize(m_nTris);
    }
    // Returns the edge, 1 to 3, by which the route leaves src. The result is 0 when src is already
    // dst or when no route exists.
    int FirstEdge(int src, int dst) {
        if (src == dst) return 0;
        // The arrays keep their memory between calls, but their contents must be reset for each
        // search.
        std::fill(m_g.begin(), m_g.end(), std::numeric_limits<float>::infinity());
        std::fill(m_closed.begin(), m_closed.end(), 0);
        using Item = std::pair<float, int>;
        // std::greater turns the queue into a min-heap, so the triangle with the lowest estimated
        // total comes out first.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        m_g[src] = 0.0f;
        m_first[src] = 0;
        open.push({Guess(src, dst), src});
        while (!open.empty()) {
            const int t = open.top().second;
            open.pop();
            // The queue can't lower an entry's cost, so a better route pushes the triangle again.
            // The cheapest copy comes out first and later ones are skipped here.
            if (m_closed[t]) continue;
            // Tested when dst is taken out and not when it is pushed, because a cheaper way to it
            // could still turn up in between.
            if (t == dst) return m_first[t];
            m_closed[t] = 1;
            for (int e = 1; e <= 3; ++e) {
                const int n = m_mesh.GetNeighbour(t, e);
                if (n == 255 || m_closed[n]) continue;
                const float g = m_g[t] + m_costs[t * 3 + e - 1];
                if (g >= m_g[n]) continue;
                m_g[n] = g;
                // A neighbour of src records the edge just crossed and every later triangle copies
                // its parent's, so the answer needs no walk back along the route.
                m_first[n] = t == src ? e : m_first[t];
                open.push({g + Guess(n, dst), n});
            }
        }
        return 0;
    }

private:
    // The route is shortest as long as no crossing costs less than the straight distance between
    // its two centres; otherwise the guess could exceed the true remaining cost.
    float Guess(int a, int b) const { return mVector3::Distance(m_centres[a], m_centres[b]); }

    const eNavMesh& m_mesh;
    int m_nTris;
    std::vector<mVector3> m_centres;
    std::vector<float> m_costs, m_g;
    std::vector<int> m_first;
    std::vector<uint8_t> m_closed;
};

void BM_AStarFirstEdge(benchmark::State& state) {
    cFloor& floor = Floor();
    // Built outside the loop, so its tables aren't part of the time.
    cAStar search(*floor.m_pMesh);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.FirstEdge(floor.m_from[i].m_nTri, floor.m_to[i].m_nTri));
        i = (i + 1) & (PAIRS - 1);
    }
}
BENCHMARK(BM_AStarFirstEdge);

// ---- point location and movement ----

void BM_FindNavPosition(benchmark::State& state) {
    cFloor& floor = Floor();
    int i = 0;
    for (auto _ : state) {
        // A new position in each iteration with only the point filled in, so nothing found for the
        // previous query can speed up this one.
        eNavPosition pos;
        pos.m_position = floor.m_points[i];
        benchmark::DoNotOptimize(eNavMesh::FindNavPosition(pos));
        benchmark::DoNotOptimize(pos);
        i = (i + 1) & (PAIRS - 1);
    }
}
BENCHMARK(BM_FindNavPosition);

void BM_MoveNavPosition(benchmark::State& state) {
    cFloor& floor = Floor();
    int i = 0;
    for (auto _ : state) {
        // Works on a copy, since the call updates the position. Each iteration thus starts from
        // the stored spot and not from where the last move ended.
        eNavPosition pos = floor.m_from[i];
        mVector3 target = pos.m_position;
        target += floor.m_moves[i];
        benchmark::DoNotOptimize(eNavMesh::MoveNavPosition(pos, target, true));
        benchmark::DoNotOptimize(pos);
        i = (i + 1) & (PAIRS - 1);
    }
}
BENCHMARK(BM_MoveNavPosition);

#if defined(KG_BENCH_DETOUR)
// The same triangles as one Detour tile: y is up there, so (x, y, z) goes in as (x, z, y).
class cDetourFloor {
public:
    // Detour stores vertices as whole numbers of cells. One floor unit is 8 cells, so x = 17
    // becomes 136.
    static constexpr float CELL = 0.125f;

    explicit cDetourFloor(const cFloor& floor) {
        const eNavMesh& mesh = *floor.m_pMesh;
        const int nVerts = static_cast<int>(floor.m_input.m_verts.size());
        const int nTris = mesh.GetNumNavTris();
        // Each polygon takes 6 entries: 3 vertex indices followed by 3 neighbours.
        std::vector<unsigned short> verts(nVerts * 3), polys(nTris * 6);
        // The filter accepts a polygon only if it shares a flag with the include mask, so a flag
        // of 0 would shut every triangle out.
        std::vector<unsigned short> flags(nTris, 1);
        std::vector<unsigned char> areas(nTris, 0);
        for (int i = 0; i < nVerts; ++i) {
            const mVector3& v = floor.m_input.m_verts[i];
            verts[i * 3 + 0] = static_cast<unsigned short>(std::lround(v.x / CELL));
            // Heights go in steps of 0.125. Those of 0.0625 and 0.1875 lie halfway and lround
            // takes them up, to cells 1 and 2.
            verts[i * 3 + 1] = static_cast<unsigned short>(std::lround(v.z / CELL));
            verts[i * 3 + 2] = static_cast<unsigned short>(std::lround(v.y / CELL));
        }
        for (int t = 0; t < nTris; ++t) {
            // Detour walks its polygons the other way round in its x-z plane.
            const int order[3] = {0, 2, 1};
            // The reversed order visits vertices 0, 2, 1, so its edges join 0-2, 2-1 and 1-0. Our
            // edge 1 joins 0-1, edge 2 joins 1-2 and edge 3 joins 2-0, hence 3, 2, 1.
            const int edgeOf[3] = {3, 2, 1};  // edge k of the reversed triangle is our edge edgeOf[k]
            for (int k = 0; k < 3; ++k) {
                polys[t * 6 + k] = mesh.GetNavTri(t).m_nVerts[order[k]];
                const int n = mesh.GetNeighbour(t, edgeOf[k]);
                // Detour reads 0xffff as a solid border, so our 255 has to be translated or it
                // would name a polygon.
                polys[t * 6 + 3 + k] = n == 255 ? 0xffff : static_cast<unsigned short>(n);
            }
        }
        dtNavMeshCreateParams params = {};
        params.verts = verts.data();
        params.vertCount = nVerts;
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = nTris;
        params.nvp = 3;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.3f;
        params.walkableClimb = 0.5f;
        // The bounds are in Detour's axes: 17 along x, 1 up and 8 along z, which is our y.
        params.bmin[0] = 0.0f;
        params.bmin[1] = 0.0f;
        params.bmin[2] = 0.0f;
        params.bmax[0] = 17.0f;
        params.bmax[1] = 1.0f;
        params.bmax[2] = 8.0f;
        params.cs = CELL;
        params.ch = CELL;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) std::abort();
        m_pMesh = dtAllocNavMesh();
        // DT_TILE_FREE_DATA hands the data block to the mesh, which frees it with the tile.
        if (dtStatusFailed(m_pMesh->init(data, size, DT_TILE_FREE_DATA))) std::abort();
        m_pQuery = dtAllocNavMeshQuery();
        // 2048 search nodes leave ample room for 254 triangles.
        if (dtStatusFailed(m_pQuery->init(m_pMesh, 2048))) std::abort();
        m_filter.setIncludeFlags(0xffff);
        // End points are looked up ahead of time, so the path benchmark doesn't pay for finding
        // them.
        for (int i = 0; i < PAIRS; ++i) {
            m_from.push_back(Nearest(floor.m_from[i].m_position));
            m_to.push_back(Nearest(floor.m_to[i].m_position));
        }
    }
    ~cDetourFloor() {
        // The query reads the mesh, so it is released first.
        dtFreeNavMeshQuery(m_pQuery);
        dtFreeNavMesh(m_pMesh);
    }
    struct Spot {
        // Detour uses 0 for no polygon, and a lookup that finds nothing leaves it so.
        dtPolyRef ref = 0;
        float pos[3] = {};
    };
    Spot Nearest(const mVector3& p) const {
        Spot spot;
        // The extents are half sizes: 0.5 to each side and 4 up and down, enough to reach the
        // floor from a point 1 above it.
        const float centre[3] = {p.x, p.z, p.y}, extents[3] = {0.5f, 4.0f, 0.5f};
        m_pQuery->findNearestPoly(centre, extents, &m_filter, &spot.ref, spot.pos);
        return spot;
    }
    // The walking direction from one spot to another: towards the straight path's second corner.
    bool Direction(const Spot& from, const Spot& to, float out[3]) {
        int count = 0;
        if (dtStatusFailed(
                m_pQuery->findPath(from.ref, to.ref, from.pos, to.pos, &m_filter, m_path, &count, MAX_PATH)))
            return false;
        int corners = 0;
        m_pQuery->findStraightPath(from.pos, to.pos, m_path, count, m_straight, nullptr, nullptr, &corners,
                                   4);
        // With fewer than two corners there is no point to head for, and out is left as it was.
        if (corners < 2) return false;
        // Corner 0 is the start itself, so the second corner begins at index 3. The result isn't
        // normalised.
        for (int k = 0; k < 3; ++k) out[k] = m_straight[3 + k] - from.pos[k];
        return true;
    }

    // Enough for a route through all 254 triangles.
    static constexpr int MAX_PATH = 256;
    dtNavMesh* m_pMesh = nullptr;
    dtNavMeshQuery* m_pQuery = nullptr;
    dtQueryFilter m_filter;
    std::vector<Spot> m_from, m_to;
    // These buffers are reused by each Direction call, which saves allocations but means one
    // object can't serve two threads at once.
    dtPolyRef m_path[MAX_PATH];
    float m_straight[3 * 4];
};

cDetourFloor& DetourFloor() {
    // Floor() is built first if need be, since the conversion reads its mesh and points.
    static cDetourFloor* s_pFloor = new cDetourFloor(Floor());
    return *s_pFloor;
}

void BM_DetourFindPathStraight(benchmark::State& state) {
    cDetourFloor& detour = DetourFloor();
    int i = 0, failed = 0;
    float dir[3];
    for (auto _ : state) {
        failed += !detour.Direction(detour.m_from[i], detour.m_to[i], dir);
        benchmark::DoNotOptimize(dir);
        i = (i + 1) & (PAIRS - 1);
    }
    // A total over all iterations, so a pair that fails is counted again on every lap.
    state.counters["failed"] = failed;
}
BENCHMARK(BM_DetourFindPathStraight);

void BM_DetourFindNearestPoly(benchmark::State& state) {
    cFloor& floor = Floor();
    cDetourFloor& detour = DetourFloor();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(detour.Nearest(floor.m_points[i]));
        i = (i + 1) & (PAIRS - 1);
    }
}
BENCHMARK(BM_DetourFindNearestPoly);

void BM_DetourMoveAlongSurface(benchmark::State& state) {
    cFloor& floor = Floor();
    cDetourFloor& detour = DetourFloor();
    int i = 0;
    dtPolyRef visited[16];
    int count = 0;
    float result[3];
    for (auto _ : state) {
        const cDetourFloor::Spot& from = detour.m_from[i];
        // Our y step goes into Detour's z, and the height stays that of the start.
        const float target[3] = {from.pos[0] + floor.m_moves[i].x, from.pos[1],
                                 from.pos[2] + floor.m_moves[i].y};
        detour.m_pQuery->moveAlongSurface(from.ref, from.pos, target, &detour.m_filter, result, visited,
                                          &count, 16);
        benchmark::DoNotOptimize(result);
        i = (i + 1) & (PAIRS - 1);
    }
}
BENCHMARK(BM_DetourMoveAlongSurface);
#endif

// ---- paths ----

struct cLongPath {
    cStaticMemPool m_pool{"BenchPath", 0x100000, 0};
    ePath* m_pPath = nullptr;
    std::vector<mVector3> m_queries;

    cLongPath() {
        // Called for its side effect: it runs the engine startup that creating a path needs to
        // come after.
        Floor();
        m_pPath = static_cast<ePath*>(ePath::Type()->New(&m_pool, nullptr));
        std::mt19937 random(9);
        std::uniform_real_distribution<float> step(-1.0f, 1.0f), u(-100.0f, 100.0f);
        mVector3 p(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 1000; ++i) {
            // The 0.5 added to x makes the walk drift: 1,000 steps end near x = 500 on average, so
            // the path stretches out instead of tangling around the origin.
            p += mVector3(step(random) + 0.5f, step(random), 0.2f * step(random));
            m_pPath->AddPoint(p, 0.0f);
        }
        // Done once after the last point, so the lengths cover the complete path.
        m_pPath->RecomputeLengths();
        // 256 queries, which the loops below wrap with & 255. They are centred on x = 200, beside
        // the path's expected course.
        for (int i = 0; i < 256; ++i) m_queries.push_back(mVector3(u(random) + 200.0f, u(random), u(random)));
    }
};

cLongPath& LongPath() {
    static cLongPath* s_pPath = new cLongPath;
    return *s_pPath;
}

void BM_GetClosestParam(benchmark::State& state) {
    cLongPath& path = LongPath();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.m_pPath->GetClosestParam(path.m_queries[i]));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_GetClosestParam);

// Projects the query on each segment, clamps the result to the segment's ends and keeps the
// nearest. The answer is the segment index plus the fraction along it, so a quarter of the way
// along segment 3 is 3.25.
void BM_BruteClosestDouble(benchmark::State& state) {
    cLongPath& path = LongPath();
    const ePath& p = *path.m_pPath;
    int i = 0;
    for (auto _ : state) {
        const mVector3& q = path.m_queries[i];
        double best = 1e300, bestT = 0.0;
        // Two neighbouring points make a segment, so 1,000 points give 999 passes and a path of
        // one point gives none.
        for (int k = 0; k + 1 < p.GetNumPoints(); ++k) {
            const mVector3 &a = p.GetPoint(k).m_position, &b = p.GetPoint(k + 1).m_position;
            const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            const double len2 = dx * dx + dy * dy + dz * dz;
            // Two equal points make a segment of zero length; s = 0 then picks its start and
            // avoids dividing by zero.
            double s = len2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy + (q.z - a.z) * dz) / len2 : 0.0;
            s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
            const double ex = a.x + s * dx - q.x, ey = a.y + s * dy - q.y, ez = a.z + s * dz - q.z;
            const double d = ex * ex + ey * ey + ez * ez;
            // Squared distances order the same way as distances, so no root is needed. On a tie
            // the earlier segment stays.
            if (d < best) {
                best = d;
                bestT = k + s;
            }
        }
        benchmark::DoNotOptimize(bestT);
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_BruteClosestDouble);

}  // namespace
