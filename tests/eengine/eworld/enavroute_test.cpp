// Navigation routing and steering: the builder's routing table, funnel steering around corners,
// portals towards other meshes, ground distances and random placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "navtestworld.h"

namespace {

mVector3 V(float x, float y, float z = 0.0f) { return mVector3(x, y, z); }

eNavPosition At(eNavMesh* mesh, const mVector3& p) {
    eNavPosition pos;
    pos.Set(p, 255, mesh);
    mesh->LocatePosition(pos, false, nullptr);
    return pos;
}

// Shortest distances from src over the triangle graph, weights from the mesh's own centres and
// edge midpoints.
std::vector<double> Dijkstra(const eNavMesh& mesh, int src) {
    const int n = mesh.GetNumNavTris();
    std::vector<double> dist(n, std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[src] = 0;
    open.push({0, src});
    while (!open.empty()) {
        auto [d, t] = open.top();
        open.pop();
        if (d > dist[t]) continue;
        for (int e = 1; e <= 3; ++e) {
            const int next = mesh.GetNeighbour(t, e);
            if (next == 255) continue;
            mVector3 a, m, b;
            mesh.GetTriangleCentre(t, a);
            mesh.GetEdgeMidpoint(t, e, m);
            mesh.GetTriangleCentre(next, b);
            const double w =
                std::hypot(m.x - a.x, m.y - a.y, m.z - a.z) + std::hypot(b.x - m.x, b.y - m.y, b.z - m.z);
            if (d + w < dist[next]) {
                dist[next] = d + w;
                open.push({d + w, next});
            }
        }
    }
    return dist;
}

TEST(eNavRouting, TheTableSendsEveryPairAlongAShortestRoute) {
    cNavTestWorld world;
    // Two islands: the left one with a hole, the right one apart.
    eNavMeshBuilder::Input input =
        eNavMeshBuilder::Grid(V(0, 0), 12, 6, 1.0f, [](int x, int y) { return (x == 4 && y > 0) || x == 9; });
    for (mVector3& v : input.m_verts)
        v.z = 0.25f * static_cast<float>((static_cast<int>(v.x) * 3 + static_cast<int>(v.y)) % 4);
    eNavMesh* mesh = world.Mesh("islands", input);
    ASSERT_TRUE(mesh);
    const int n = mesh->GetNumNavTris();
    EXPECT_EQ(mesh->GetNextEdge(0, n), 0);
    EXPECT_EQ(mesh->GetNextEdge(n, 0), 0);
    EXPECT_EQ(mesh->GetNextEdge(-1, 0), 0);
    int routes = 0, cut = 0;
    for (int s = 0; s < n; ++s) {
        const std::vector<double> dist = Dijkstra(*mesh, s);
        for (int d = 0; d < n; ++d) {
            if (s == d || std::isinf(dist[d])) {
                EXPECT_EQ(mesh->GetNextEdge(s, d), 0) << s << " " << d;
                cut += s != d;
                continue;
            }
            double length = 0;
            int t = s, steps = 0;
            while (t != d && steps++ < n) {
                const int e = mesh->GetNextEdge(t, d);
                ASSERT_NE(e, 0) << s << " " << d;
                length += eNavMeshBuilder::CrossingCost(*mesh, t, e);
                t = mesh->GetNeighbour(t, e);
            }
            ASSERT_EQ(t, d);
            EXPECT_NEAR(length, dist[d], 1e-4 * (1 + dist[d])) << s << " " << d;
            ++routes;
        }
    }
    EXPECT_GT(routes, 1000);
    EXPECT_GT(cut, 1000);
}

TEST(eNavSteering, WithoutCornersItAimsStraightAtTheTarget) {
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("flat", eNavMeshBuilder::Grid(V(-8, -4), 16, 7, 1.0f));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> ux(-7.9f, 7.9f), uy(-3.9f, 2.9f), uz(0.0f, 2.0f);
    for (int i = 0; i < 200; ++i) {
        const eNavPosition from = At(mesh, V(ux(rng), uy(rng), uz(rng)));
        const eNavPosition to = At(mesh, V(ux(rng), uy(rng), uz(rng)));
        ASSERT_TRUE(from.IsValid() && to.IsValid());
        mVector3 dir;
        ASSERT_TRUE(eNavMesh::GetDirectionTo(dir, from, to, 8, 0.3f));
        mVector3 want(to.m_position.x - from.m_position.x, to.m_position.y - from.m_position.y, 0);
        want.Normalize();
        EXPECT_TRUE(dir.ApproxEqual(want, 1e-5f)) << i;
        EXPECT_EQ(dir.z, 0.0f);
    }
    // The same triangle: straight at the target, height ignored.
    const eNavPosition a = At(mesh, V(0.9f, 0.1f, 5)), b = At(mesh, V(0.8f, 0.15f, 0));
    ASSERT_EQ(a.m_nTri, b.m_nTri);
    mVector3 dir;
    ASSERT_TRUE(mesh->GetPathDirection(dir, a, b, 0, 0.0f));
    EXPECT_TRUE(dir.ApproxEqual(V(-0.894427f, 0.447214f, 0), 1e-5f));
}

// The wall [6, 7] x [2, 8] cut from a 12 x 10 floor, and the shortest path around it through its
// corners (a Dijkstra over their visibility graph).
struct Wall {
    static bool Blocks(const mVector3& a, const mVector3& b) {
        // Sampled: the segment may touch the wall's boundary but not enter it.
        for (int i = 1; i < 400; ++i) {
            const float t = i / 400.0f;
            const float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
            if (x > 6.001f && x < 6.999f && y > 2.001f && y < 7.999f) return true;
        }
        return false;
    }
    // The length of the shortest path from a to b through the given corners (a Dijkstra over the
    // visibility graph), and the first corner it turns around ((-1, -1) when it goes straight).
    static double ShortestPath(const mVector3& a, const mVector3& b, std::vector<mVector3> corners,
                               mVector3& turn) {
        std::vector<mVector3> nodes = {a, b};
        nodes.insert(nodes.end(), corners.begin(), corners.end());
        const int n = static_cast<int>(nodes.size());
        std::vector<double> dist(n, 1e30);
        std::vector<int> prev(n, -1);
        std::vector<bool> done(n, false);
        dist[0] = 0;
        for (int k = 0; k < n; ++k) {
            int u = -1;
            for (int i = 0; i < n; ++i)
                if (!done[i] && (u < 0 || dist[i] < dist[u])) u = i;
            done[u] = true;
            for (int v = 0; v < n; ++v) {
                if (done[v] || Blocks(nodes[u], nodes[v])) continue;
                const double w = mVector3::Distance(nodes[u], nodes[v]);
                if (dist[u] + w < dist[v]) {
                    dist[v] = dist[u] + w;
                    prev[v] = u;
                }
            }
        }
        int v = 1;
        while (prev[v] > 0) v = prev[v];
        turn = v == 1 ? V(-1, -1) : nodes[v];
        return dist[1];
    }
    // The corner of the shortest path when the way round the other end is clearly longer; else
    // (-1, -1).
    static mVector3 ClearTurn(const mVector3& a, const mVector3& b) {
        mVector3 below, above;
        const double low = ShortestPath(a, b, {V(6, 2), V(7, 2)}, below);
        const double high = ShortestPath(a, b, {V(6, 8), V(7, 8)}, above);
        if (std::fabs(low - high) < 2.0) return V(-1, -1);
        return low < high ? below : above;
    }
};

TEST(eNavSteering, AroundAWallItAimsAtTheCornerThePathTurnsAround) {
    cNavTestWorld world;
    // Cells split along alternating diagonals, so that routes through triangle centres favour no
    // direction.
    eNavMeshBuilder::Input input =
        eNavMeshBuilder::Grid(V(0, 0), 12, 10, 1.0f, [](int x, int y) { return x == 6 && y >= 2 && y < 8; });
    for (size_t i = 0; i + 6 <= input.m_indices.size(); i += 6) {
        int* q = &input.m_indices[i];  // a, b, c, a, c, d
        const mVector3& a = input.m_verts[q[0]];
        if ((static_cast<int>(a.x) + static_cast<int>(a.y)) % 2) {
            const int va = q[0], vb = q[1], vc = q[2], vd = q[5];
            const int split[6] = {va, vb, vd, vb, vc, vd};
            std::copy(split, split + 6, q);
        }
    }
    eNavMesh* mesh = world.Mesh("wall", input);
    ASSERT_TRUE(mesh);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ux(0.2f, 5.8f), uy(0.2f, 9.8f);
    int turns = 0;
    for (int i = 0; i < 400; ++i) {
        // One draw per statement: the order in which a call's arguments are evaluated differs
        // between compilers, and the sample must not.
        const float sy = uy(rng);
        const float sx = ux(rng);
        const float ty = uy(rng);
        const float tx = ux(rng) + 6.0f;
        mVector3 s = V(sx, sy), t = V(tx, ty);
        if (i & 1) std::swap(s, t);
        {
            const mVector3 corner = Wall::ClearTurn(s, t);
            if (corner.x < 0) continue;
            // Closer than a unit the 0.3 clearance alone turns the aim by more than the tolerance.
            bool close = false;
            for (const mVector3& c : {V(6, 2), V(7, 2), V(7, 8), V(6, 8)})
                close |= mVector3::Distance(s, c) < 1.0f;
            if (close) continue;
            const eNavPosition from = At(mesh, s), to = At(mesh, t);
            ASSERT_TRUE(from.IsValid() && to.IsValid());
            mVector3 dir;
            ASSERT_TRUE(eNavMesh::GetDirectionTo(dir, from, to, 64, 0.3f));
            mVector3 want;
            want.Sub(corner, s);
            // Up to the corner, or to a nearer corner of the wall that the walker passes first, less
            // the clearance it keeps.
            float reach = want.Length();
            for (const mVector3& c : {V(6, 2), V(7, 2), V(7, 8), V(6, 8)})
                reach = std::min(reach, mVector3::Distance(s, c));
            reach -= 0.3f;
            want.Normalize();
            const float angle = std::acos(std::min(1.0f, dir.Dot(want))) * 57.29578f;
            EXPECT_LT(angle, 25.0f) << s.x << "," << s.y << " -> " << t.x << "," << t.y;
            mVector3 end = s;
            end.AddScaled(dir, reach);
            EXPECT_FALSE(Wall::Blocks(s, end)) << s.x << "," << s.y << " -> " << t.x << "," << t.y;
            ++turns;
        }
    }
    EXPECT_GT(turns, 40);

    // With nMaxSteps 0 the funnel still looks one triangle ahead.
    const eNavPosition near = At(mesh, V(5.6f, 1.6f)), far = At(mesh, V(7.5f, 6));
    mVector3 none, one;
    ASSERT_TRUE(mesh->GetPathDirection(none, near, far, 0, 0.0f));
    ASSERT_TRUE(mesh->GetPathDirection(one, near, far, 1, 0.0f));
    EXPECT_EQ(none, one);
}

TEST(eNavSteering, AcrossMeshesItSteersThroughThePortal) {
    cNavTestWorld world;
    eNavMesh* left = world.Mesh("left", eNavMeshBuilder::Grid(V(0, 0), 3, 3, 1.0f));
    eNavMesh* right = world.Mesh("right", eNavMeshBuilder::Grid(V(3, 1), 3, 1, 1.0f), V(3, 1, 0));
    eNavMesh* lone = world.Mesh("lone", eNavMeshBuilder::Grid(V(20, 0), 1, 1, 1.0f));
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*left, *right), 1);
    const eNavPortal& portal = left->GetPortal(0);
    const eNavPosition to = At(right, V(5.5f, 1.5f));

    // In the portal's triangle, well inside the edge's span: straight across the edge.
    eNavPosition from = At(left, V(2.9f, 1.5f));
    ASSERT_EQ(from.m_nTri, portal.m_nSourceTri);
    mVector3 dir;
    ASSERT_TRUE(eNavMesh::GetDirectionTo(dir, from, to, 8, 0.0f));
    EXPECT_TRUE(dir.ApproxEqual(V(1, 0, 0), 1e-5f));
    // Elsewhere: towards the edge's midpoint.
    from = At(left, V(0.5f, 0.4f));
    ASSERT_TRUE(eNavMesh::GetDirectionTo(dir, from, to, 8, 0.0f));
    mVector3 want(3 - 0.5f, 1.5f - 0.4f, 0);
    want.Normalize();
    EXPECT_TRUE(dir.ApproxEqual(want, 1e-5f));
    // No portal leads to the lone mesh; invalid positions give nothing.
    EXPECT_FALSE(eNavMesh::GetDirectionTo(dir, from, At(lone, V(20.5f, 0.2f)), 8, 0.0f));
    EXPECT_FALSE(eNavMesh::GetDirectionTo(dir, eNavPosition(), to, 8, 0.0f));
    EXPECT_FALSE(left->GetPathDirection(dir, from, to, 8, 0.0f));
    // Two meshes away, through the one between.
    eNavMesh* third = world.Mesh("third", eNavMeshBuilder::Grid(V(6, 1), 1, 1, 1.0f));
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*right, *third), 1);
    float cost = 0;
    const eNavPortal* via = left->FindPortalTo(V(0.5f, 0.5f), third, 5, &cost, 255);
    ASSERT_EQ(via, &portal);
    EXPECT_GT(cost, 0.0f);
    EXPECT_EQ(left->FindPortalTo(V(0.5f, 0.5f), third, 0, nullptr, 255), nullptr);
}

// Several portals lead towards the target: the nearest one is taken, directly and through a mesh
// between.
TEST(eNavSteering, OfSeveralPortalsTheNearestIsTaken) {
    cNavTestWorld world;
    eNavMesh* left = world.Mesh("left", eNavMeshBuilder::Grid(V(0, 0), 3, 3, 1.0f));
    eNavMesh* column = world.Mesh("column", eNavMeshBuilder::Grid(V(3, 0), 1, 3, 1.0f));
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*left, *column), 3);
    auto portalY = [](const eNavMesh* mesh, const eNavPortal* portal) {
        mVector3 at;
        mesh->GetEdgeMidpoint(portal->m_nSourceTri, portal->m_nEdge, at);
        return at.y + mesh->GetOrigin().y;
    };
    for (float y : {0.3f, 1.5f, 2.7f}) {
        const eNavPortal* portal = left->FindPortalTo(V(0.5f, y), column, 0, nullptr, 255);
        ASSERT_NE(portal, nullptr) << y;
        EXPECT_NEAR(portalY(left, portal), std::floor(y) + 0.5f, 1e-5f) << y;
    }
    // Two meshes lead on to the target, the lower one nearer from the bottom row.
    eNavMesh* start = world.Mesh("start", eNavMeshBuilder::Grid(V(0, 0), 3, 3, 1.0f));
    eNavMesh* low = world.Mesh("low", eNavMeshBuilder::Grid(V(3, 0), 1, 1, 1.0f));
    eNavMesh* high = world.Mesh("high", eNavMeshBuilder::Grid(V(3, 2), 1, 1, 1.0f));
    eNavMesh* target = world.Mesh("target", eNavMeshBuilder::Grid(V(4, 0), 1, 3, 1.0f));
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*start, *low), 1);
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*start, *high), 1);
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*low, *target), 1);
    ASSERT_EQ(eNavMeshBuilder::LinkPortals(*high, *target), 1);
    for (float y : {0.3f, 2.7f}) {
        float cost = 0;
        const eNavPortal* via = start->FindPortalTo(V(0.5f, y), target, 2, &cost, 255);
        ASSERT_NE(via, nullptr) << y;
        EXPECT_EQ(via->m_hTarget.Get(), y < 1.5f ? low : high) << y;
    }
    mVector3 dir;
    ASSERT_TRUE(eNavMesh::GetDirectionTo(dir, At(start, V(0.5f, 0.3f)), At(target, V(4.5f, 1.5f)), 8, 0.0f));
    EXPECT_LT(dir.y, 0.25f);
}

TEST(eNavDistance, GroundDistanceOnOneMeshAndAcrossMeshes) {
    cNavTestWorld world;
    eNavMesh* low = world.Mesh("low", eNavMeshBuilder::Grid(V(0, 0, 1), 2, 2, 1.0f), V(0, 0, 1));
    eNavMesh* high = world.Mesh("high", eNavMeshBuilder::Grid(V(5, 0, 4), 2, 2, 1.0f), V(5, 0, 4));
    const eNavPosition a = At(low, V(0.5f, 0.5f, 3)), b = At(low, V(1.5f, 1.5f, 1.2f));
    EXPECT_NEAR(eNavMesh::GetNavDistanceSq(a, b), 2.0f, 1e-5f);
    const eNavPosition c = At(high, V(5.5f, 0.5f, 9));
    EXPECT_NEAR(eNavMesh::GetNavDistanceSq(a, c), 25.0f + 9.0f, 1e-4f);
    EXPECT_FLOAT_EQ(eNavMesh::GetNavDistanceSq(a, eNavPosition()), -1.0f);
}

TEST(eNavRandom, RandomPointsRepeatFromTheSameStateAndStayOnTheMesh) {
    cLogCapture log;
    cNavTestWorld world;
    eNavMesh* mesh = world.Mesh("floor", NavTestFloor());
    mesh->SetActive(true);
    auto walk = [&](uint32_t seed) {
        cGameRandSetState(seed, 0);
        std::vector<mVector3> points;
        eNavPosition pos = At(mesh, V(0.3f, 0.2f, 5));
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(eNavMesh::MoveToRandomPoint(pos, 1.5f, nullptr, true));
            EXPECT_TRUE(mesh->ContainsPoint(pos.m_position, pos.m_nTri));
            points.push_back(pos.m_position);
        }
        return points;
    };
    const std::vector<mVector3> first = walk(1234), again = walk(1234), other = walk(99);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], again[i]);
    EXPECT_NE(first[7], other[7]);
    mVector3 east = V(1, 0);
    eNavPosition pos = At(mesh, V(0.3f, 0.2f, 5));
    ASSERT_TRUE(eNavMesh::MoveToRandomPoint(pos, 2.0f, &east, false));
    EXPECT_GE(pos.m_position.x, 2.0f);
    EXPECT_LE(pos.m_position.x, 3.0f);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(eNavRandom, EmptyMeshesUnplaceablePointsAndNullPortals) {
    cLogCapture log;
    cNavTestWorld world;
    eNavMesh* empty = world.Make<eNavMesh>("empty");
    eNavPosition pos;
    pos.Set(V(0, 0), 0, empty);
    EXPECT_FALSE(eNavMesh::MoveToRandomPoint(pos, 1.0f, nullptr, false));
    EXPECT_FALSE(eNavMesh::MoveToRandomPoint(pos, 1.0f, nullptr, false));

    // Every edge claims a neighbour: a point off the mesh finds no candidate and takes a random
    // triangle.
    eNavMesh* closed = world.Make<eNavMesh>("closed");
    HandRecord hand = TwoTriangles(nullptr);
    hand.tris[3] = hand.tris[4] = 1;
    hand.tris[12] = hand.tris[13] = 0;
    hand.portal.clear();
    cNavScratchFile file;
    file.Write([&](cFile& f) { hand.Write(f, *closed); });
    ASSERT_TRUE(file.Read(*closed, world.Pool()));
    for (int i = 0; i < 20; ++i) {
        pos.Set(V(5.5f, 6.5f, 7), 1, closed);
        const mVector3 away = V(1, 0);
        ASSERT_TRUE(eNavMesh::MoveToRandomPoint(pos, 50.0f, &away, false));
        EXPECT_EQ(pos.m_nTri, 0);  // (2 - 1) x [0, 1) truncated
        EXPECT_TRUE(closed->ContainsPoint(pos.m_position, 0));
    }

    // A portal whose target is gone: the warning, and no move.
    eNavMesh* square = world.Mesh("square", eNavMeshBuilder::Grid(V(0, 0), 1, 1, 1.0f));
    square->AddPortal(0, 0, nullptr, 0);
    square->AddPortal(1, 0, nullptr, 0);
    pos = At(square, V(0.5f, 0.3f));
    EXPECT_FALSE(eNavMesh::MoveToRandomPoint(pos, 0.0f, nullptr, true));
    EXPECT_TRUE(log.Contains("NavMesh [square] portal linked to NULL NavMesh.", LOG_WARNING));
}

}  // namespace
