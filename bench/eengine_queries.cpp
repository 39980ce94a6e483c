// World queries through the collision iterator.
//
// The scene: one room holding a static model whose mesh shape is a rolling surface of 100 x 100
// quads (20,000 triangles) and, beside it, a heightmap of 64 x 64 tiles (257 x 257 smooth heights).
// Bullet gets the same geometry in a btCollisionWorld over a btDbvtBroadphase: the triangles as a
// btBvhTriangleMeshShape, the heights as a btHeightfieldTerrainShape with our diagonals.
//
// Rows, over the mesh and over the heightmap apart: 100,000 rays (eRayCast::RayCast, nearest hit)
// beside rayTest with a ClosestRayResultCallback keeping front faces only, since our triangles are
// one-sided (back faces filtered on the mesh, hits from below dropped on the terrain, whose Bullet
// triangles wind the other way); 10,000 sphere casts of radius 0.5 and length 10 (SphereCast, not
// swept) beside convexSweepTest with a btSphereShape of 0.5; 10,000 swept sphere casts (move and
// slide) for the record. Before timing, each compared row checks its first 1,000 queries: both
// miss, or both hit within 1e-3 of the same distance; the row fails below 99.9 % agreement.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "eengine/emodels/eraycast.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/eworld/eworld.h"
#include "emeshshapebuilder.h"
#include "staticmeshscene.h"
#include "terrainscene.h"

#if defined(KG_BENCH_BULLET)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop
#endif

namespace {

constexpr int QUADS = 100;
constexpr int RAYS = 100000;
constexpr int SPHERES = 10000;
constexpr int CHECKED = 1000;
constexpr float RADIUS = 0.5f;
constexpr uint32_t ALL = 0xFFFFFFFFu;
// The terrain's centre, beside the mesh (which spans -50 to 50 in x and y).
const mVector3 TERRAIN_AT(200.0f, 0.0f, 0.0f);

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchQueries", 0x4000000, 0);
    return s_pool;
}

float Height(float x, float y) {
    return 3.0f * std::sin(x * 0.13f) * std::cos(y * 0.11f) + 0.5f * std::sin(x + y);
}

struct Query {
    mVector3 from, to;
};

struct Scene {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> indices;     // three a triangle, counter-clockwise seen from above
    BenchTerrain terrain;
    std::unique_ptr<BenchStaticMeshScene> statics;
    std::vector<Query> rays, spheres, terrainRays, terrainSpheres;

    Scene() {
        RegisterStaticMeshTypes();
        const int side = QUADS + 1;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                const float x = float(i - QUADS / 2), y = float(j - QUADS / 2);
                vertices.insert(vertices.end(), {x, y, Height(x, y)});
            }
        eMeshShapeBuilder builder;
        for (size_t v = 0; v < vertices.size(); v += 3)
            builder.AddVertex(mVector3(vertices[v], vertices[v + 1], vertices[v + 2]));
        for (int j = 0; j < QUADS; ++j)
            for (int i = 0; i < QUADS; ++i) {
                const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
                for (int t : {a, b, c, a, c, d}) indices.push_back(t);
                builder.AddTriangle(a, b, c, 0);
                builder.AddTriangle(a, c, d, 0);
            }
        statics = std::make_unique<BenchStaticMeshScene>(
            Pool(), builder.Build(&Pool()), mBox(mVector3(-60, -140, -20), mVector3(340, 140, 60)),
            0xBE5D0000);
        statics->AddHeightmap(Pool(), terrain, TERRAIN_AT);
        std::mt19937 rng(56);
        std::uniform_real_distribution<float> above(1.0f, 10.0f), length(5.0f, 50.0f), slant(-0.7f, 0.7f);
        // From random points above a surface spanning +-spread about the centre, whose heights stay
        // below top: straight down or oblique.
        auto make = [&](std::vector<Query>& out, int count, bool fixed, const mVector3& centre, float spread,
                        float top) {
            std::uniform_real_distribution<float> u(-spread, spread);
            for (int i = 0; i < count; ++i) {
                const float x = centre.x + u(rng), y = centre.y + u(rng);
                const mVector3 from(x, y, top + above(rng));
                mVector3 dir(0.0f, 0.0f, -1.0f);
                if (i & 1) dir = mVector3(slant(rng), slant(rng), -1.0f);
                const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                const float l = fixed ? 10.0f : length(rng);
                out.push_back(
                    {from, mVector3(from.x + dir.x * l / n, from.y + dir.y * l / n, from.z + dir.z * l / n)});
            }
        };
        const mVector3 meshCentre(0.0f, 0.0f, 0.0f);
        make(rays, RAYS, false, meshCentre, 45.0f, 4.0f);
        make(spheres, SPHERES, true, meshCentre, 45.0f, 4.0f);
        const float terrainTop = std::ceil(terrain.MaxAbs()) + 1.0f;
        make(terrainRays, RAYS, false, TERRAIN_AT, 120.0f, terrainTop);
        make(terrainSpheres, SPHERES, true, TERRAIN_AT, 120.0f, terrainTop);
    }
};

Scene& GetScene() {
    static Scene s_scene;
    return s_scene;
}

// Our distance for a query, -1 on a miss.
float OurRay(Scene& scene, const Query& q) {
    eRayCast ray(q.from, q.to, ALL, false);
    return ray.RayCast(&scene.statics->World(), nullptr) ? ray.m_result.fDistance : -1.0f;
}

float OurSphere(Scene& scene, const Query& q, bool swept) {
    eRayCast cast(ALL, false);
    cast.Init(q.from, q.to, RADIUS, ALL, swept);
    if (!cast.SphereCast(&scene.statics->World(), nullptr)) return -1.0f;
    return cast.m_result.fDistance;
}

// Our rows time every query of their list.
void RunRays(benchmark::State& state, const std::vector<Query>& queries) {
    Scene& scene = GetScene();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : queries) hits += OurRay(scene, q) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * long(queries.size()));
}

void RunSphereCasts(benchmark::State& state, const std::vector<Query>& queries, bool swept) {
    Scene& scene = GetScene();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : queries) hits += OurSphere(scene, q, swept) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * long(queries.size()));
}

void BM_QuerySweptSphereCasts(benchmark::State& state) { RunSphereCasts(state, GetScene().spheres, true); }
BENCHMARK(BM_QuerySweptSphereCasts)->Unit(benchmark::kMillisecond);

void BM_QueryTerrainSweptSphereCasts(benchmark::State& state) {
    RunSphereCasts(state, GetScene().terrainSpheres, true);
}
BENCHMARK(BM_QueryTerrainSweptSphereCasts)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
// Front faces only on the terrain: Bullet's height-field triangles wind the other way, so the
// back-face flag would drop what we hit; hits from below are dropped here instead (the terrain is not
// rotated, so the world normal is its own).
struct TerrainRayCallback : btCollisionWorld::ClosestRayResultCallback {
    TerrainRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        if (!BulletTerrainHitFromAbove(result.m_hitNormalLocal)) return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

struct BulletScene {
    BenchBulletMesh mesh{GetScene().vertices, GetScene().indices};
    btSphereShape sphere{RADIUS};

    BulletScene() { mesh.AddTerrain(GetScene().terrain, TERRAIN_AT); }

    template <class TCallback>
    float Ray(const Query& q, TCallback& callback) {
        const btVector3 from(q.from.x, q.from.y, q.from.z), to(q.to.x, q.to.y, q.to.z);
        mesh.World().rayTest(from, to, callback);
        return callback.hasHit() ? float(callback.m_closestHitFraction) * (to - from).length() : -1.0f;
    }
    float MeshRay(const Query& q) {
        btCollisionWorld::ClosestRayResultCallback callback(btVector3(q.from.x, q.from.y, q.from.z),
                                                            btVector3(q.to.x, q.to.y, q.to.z));
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        return Ray(q, callback);
    }
    float TerrainRay(const Query& q) {
        TerrainRayCallback callback(btVector3(q.from.x, q.from.y, q.from.z),
                                    btVector3(q.to.x, q.to.y, q.to.z));
        return Ray(q, callback);
    }
    float Sphere(const Query& q) {
        const float fraction = mesh.SweepFraction(sphere, q.from, q.to);
        return fraction < 1.0f ? fraction * mVector3::Distance(q.from, q.to) : -1.0f;
    }
};

BulletScene& GetBullet() {
    static BulletScene s_scene;
    return s_scene;
}

// The first queries of a row agree when both miss or both hit within 1e-3 of each other, whichever
// is nearer; the count of those that do not goes in the row's counters, and the row fails when
// more than 0.1 % of them disagree.
template <class TOurs, class TTheirs>
bool Agree(benchmark::State& state, const char* row, const std::vector<Query>& queries, TOurs ours,
           TTheirs theirs) {
    int disagree = 0;
    for (int i = 0; i < CHECKED; ++i) {
        const Query& q = queries[size_t(i)];
        const float a = ours(q), b = theirs(q);
        if ((a < 0) != (b < 0) || (a >= 0 && std::fabs(a - b) > 1e-3f)) {
            ++disagree;
            std::printf("%s %d: ours %.5f, Bullet %.5f\n", row, i, double(a), double(b));
        }
    }
    state.counters["disagree/1000"] = double(disagree);
    if (disagree)
        std::printf("%s: %d of the first %d queries disagree with Bullet\n", row, disagree, CHECKED);
    if (disagree > CHECKED / 1000) {
        state.SkipWithError("disagrees with Bullet");
        return false;
    }
    return true;
}

// A row of ours, after its first queries are checked against Bullet's answers.
template <class TTheirs>
void CheckedRays(benchmark::State& state, const char* row, const std::vector<Query>& queries,
                 TTheirs theirs) {
    Scene& scene = GetScene();
    if (Agree(
            state, row, queries, [&](const Query& q) { return OurRay(scene, q); }, theirs))
        RunRays(state, queries);
}

void CheckedSphereCasts(benchmark::State& state, const char* row, const std::vector<Query>& queries) {
    Scene& scene = GetScene();
    BulletScene& bullet = GetBullet();
    if (Agree(
            state, row, queries, [&](const Query& q) { return OurSphere(scene, q, false); },
            [&](const Query& q) { return bullet.Sphere(q); }))
        RunSphereCasts(state, queries, false);
}

template <class TTheirs>
void BulletRows(benchmark::State& state, const std::vector<Query>& queries, TTheirs theirs) {
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : queries) hits += theirs(q) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * long(queries.size()));
}

void BM_QueryRays(benchmark::State& state) {
    BulletScene& bullet = GetBullet();
    CheckedRays(state, "rays", GetScene().rays, [&](const Query& q) { return bullet.MeshRay(q); });
}
BENCHMARK(BM_QueryRays)->Unit(benchmark::kMillisecond);

void BM_BulletRays(benchmark::State& state) {
    BulletScene& bullet = GetBullet();
    BulletRows(state, GetScene().rays, [&](const Query& q) { return bullet.MeshRay(q); });
}
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMillisecond);

void BM_QuerySphereCasts(benchmark::State& state) {
    CheckedSphereCasts(state, "sphere casts", GetScene().spheres);
}
BENCHMARK(BM_QuerySphereCasts)->Unit(benchmark::kMillisecond);

void BM_BulletSphereCasts(benchmark::State& state) {
    BulletScene& bullet = GetBullet();
    BulletRows(state, GetScene().spheres, [&](const Query& q) { return bullet.Sphere(q); });
}
BENCHMARK(BM_BulletSphereCasts)->Unit(benchmark::kMillisecond);

void BM_QueryTerrainRays(benchmark::State& state) {
    BulletScene& bullet = GetBullet();
    CheckedRays(state, "terrain rays", GetScene().terrainRays,
                [&](const Query& q) { return bullet.TerrainRay(q); });
}
BENCHMARK(BM_QueryTerrainRays)->Unit(benchmark::kMillisecond);

void BM_BulletTerrainRays(benchmark::State& state) {
    BulletScene& bullet = GetBullet();
    BulletRows(state, GetScene().terrainRays, [&](const Query& q) { return bullet.TerrainRay(q); });
}
BENCHMARK(BM_BulletTerrainRays)->Unit(benchmark::kMillisecond);

void BM_QueryTerrainSphereCasts(benchmark::State& state) {
    CheckedSphereCasts(state, "terrain sphere casts", GetScene().terrainSpheres);
}
BENCHMARK(BM_QueryTerrainSphereCasts)->Unit(benchmark::kMillisecond);

void BM_BulletTerrainSphereCasts(benchmark::State& state) {
    BulletScene& bullet = GetBullet();
    BulletRows(state, GetScene().terrainSpheres, [&](const Query& q) { return bullet.Sphere(q); });
}
BENCHMARK(BM_BulletTerrainSphereCasts)->Unit(benchmark::kMillisecond);
#else
void RunMeshRays(benchmark::State& state) { RunRays(state, GetScene().rays); }
BENCHMARK(RunMeshRays)->Unit(benchmark::kMillisecond);
void RunMeshSphereCasts(benchmark::State& state) { RunSphereCasts(state, GetScene().spheres, false); }
BENCHMARK(RunMeshSphereCasts)->Unit(benchmark::kMillisecond);
void RunTerrainRays(benchmark::State& state) { RunRays(state, GetScene().terrainRays); }
BENCHMARK(RunTerrainRays)->Unit(benchmark::kMillisecond);
void RunTerrainSphereCasts(benchmark::State& state) {
    RunSphereCasts(state, GetScene().terrainSpheres, false);
}
BENCHMARK(RunTerrainSphereCasts)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
