// World queries through the collision iterator.
//
// The scene: one room holding a static model whose mesh shape is a rolling surface of 100 x 100
// quads (20,000 triangles). Bullet gets the same triangles in a btCollisionWorld over a
// btDbvtBroadphase as a btBvhTriangleMeshShape.
//
// Rows: 100,000 rays (eRayCast::RayCast, nearest hit) beside rayTest with a
// ClosestRayResultCallback filtering back faces, since our triangles are one-sided; 10,000 sphere
// casts of radius 0.5 and length 10 (SphereCast, not swept) beside convexSweepTest with a
// btSphereShape of 0.5; 10,000 swept sphere casts (move and slide) for the record. Before timing,
// each compared row checks its first 1,000 queries: both miss, or both hit within 1e-3 of the same
// distance; the row fails below 99.9 % agreement.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "eengine/emeshshape.h"
#include "eengine/eraycast.h"
#include "eengine/eworld.h"
#include "emeshshapebuilder.h"
#include "staticmeshscene.h"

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
    std::unique_ptr<BenchStaticMeshScene> statics;
    std::vector<Query> rays, spheres;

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
            Pool(), builder.Build(&Pool()), mBox(mVector3(-60, -60, -20), mVector3(60, 60, 60)), 0xBE5D0000);
        std::mt19937 rng(56);
        std::uniform_real_distribution<float> u(-45.0f, 45.0f), above(1.0f, 10.0f), length(5.0f, 50.0f),
            slant(-0.7f, 0.7f);
        auto make = [&](std::vector<Query>& out, int count, bool fixed) {
            for (int i = 0; i < count; ++i) {
                const float x = u(rng), y = u(rng);
                const mVector3 from(x, y, 4.0f + above(rng));
                mVector3 dir(0.0f, 0.0f, -1.0f);
                if (i & 1) dir = mVector3(slant(rng), slant(rng), -1.0f);
                const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                const float l = fixed ? 10.0f : length(rng);
                out.push_back(
                    {from, mVector3(from.x + dir.x * l / n, from.y + dir.y * l / n, from.z + dir.z * l / n)});
            }
        };
        make(rays, RAYS, false);
        make(spheres, SPHERES, true);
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
    return cast.SphereCast(&scene.statics->World(), nullptr) ? cast.m_result.fDistance : -1.0f;
}

void RunRays(benchmark::State& state) {
    Scene& scene = GetScene();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : scene.rays) hits += OurRay(scene, q) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * RAYS);
}

void RunSphereCasts(benchmark::State& state) {
    Scene& scene = GetScene();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : scene.spheres) hits += OurSphere(scene, q, false) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * SPHERES);
}

void BM_QuerySweptSphereCasts(benchmark::State& state) {
    Scene& scene = GetScene();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : scene.spheres) hits += OurSphere(scene, q, true) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * SPHERES);
}
BENCHMARK(BM_QuerySweptSphereCasts)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
struct BulletScene {
    BenchBulletMesh mesh{GetScene().vertices, GetScene().indices};
    btSphereShape sphere{RADIUS};

    float Ray(const Query& q) {
        const btVector3 from(q.from.x, q.from.y, q.from.z), to(q.to.x, q.to.y, q.to.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        mesh.World().rayTest(from, to, callback);
        return callback.hasHit() ? float(callback.m_closestHitFraction) * (to - from).length() : -1.0f;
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

// The first queries of a row agree when both miss or both hit within 1e-3; the count of those that
// do not goes in the row's counters. Bullet's sphere sweep stops its conservative advancement 0.001
// short of contact (measured along the contact normal, so more along an oblique sweep): for sphere
// casts a hit within `slack` on Bullet's near side still counts towards the 99.9 % required.
template <class TOurs, class TTheirs>
bool Agree(benchmark::State& state, const char* row, const std::vector<Query>& queries, TOurs ours,
           TTheirs theirs, float slack) {
    int disagree = 0, failed = 0;
    for (int i = 0; i < CHECKED; ++i) {
        const float a = ours(queries[size_t(i)]), b = theirs(queries[size_t(i)]);
        if ((a < 0) != (b < 0) || (a >= 0 && std::fabs(a - b) > 1e-3f)) {
            ++disagree;
            std::printf("%s %d: ours %.5f, Bullet %.5f\n", row, i, double(a), double(b));
            if ((a < 0) != (b < 0) || a - b > 1e-3f + slack || b - a > 1e-3f) ++failed;
        }
    }
    state.counters["disagree/1000"] = double(disagree);
    if (disagree)
        std::printf("%s: %d of the first %d queries disagree with Bullet\n", row, disagree, CHECKED);
    if (failed > CHECKED / 1000) {
        state.SkipWithError("disagrees with Bullet");
        return false;
    }
    return true;
}

void BM_QueryRays(benchmark::State& state) {
    Scene& scene = GetScene();
    BulletScene& bullet = GetBullet();
    if (!Agree(
            state, "rays", scene.rays, [&](const Query& q) { return OurRay(scene, q); },
            [&](const Query& q) { return bullet.Ray(q); }, 0.0f))
        return;
    RunRays(state);
}
BENCHMARK(BM_QueryRays)->Unit(benchmark::kMillisecond);

void BM_BulletRays(benchmark::State& state) {
    Scene& scene = GetScene();
    BulletScene& bullet = GetBullet();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : scene.rays) hits += bullet.Ray(q) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * RAYS);
}
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMillisecond);

void BM_QuerySphereCasts(benchmark::State& state) {
    Scene& scene = GetScene();
    BulletScene& bullet = GetBullet();
    if (!Agree(
            state, "sphere casts", scene.spheres, [&](const Query& q) { return OurSphere(scene, q, false); },
            [&](const Query& q) { return bullet.Sphere(q); }, 2e-3f))
        return;
    RunSphereCasts(state);
}
BENCHMARK(BM_QuerySphereCasts)->Unit(benchmark::kMillisecond);

void BM_BulletSphereCasts(benchmark::State& state) {
    Scene& scene = GetScene();
    BulletScene& bullet = GetBullet();
    long hits = 0;
    for (auto _ : state)
        for (const Query& q : scene.spheres) hits += bullet.Sphere(q) >= 0.0f;
    state.counters["hits/query"] = double(hits) / double(state.iterations() * SPHERES);
}
BENCHMARK(BM_BulletSphereCasts)->Unit(benchmark::kMillisecond);
#else
BENCHMARK(RunRays)->Unit(benchmark::kMillisecond);
BENCHMARK(RunSphereCasts)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
