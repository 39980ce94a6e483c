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

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emeshshape.h"
#include "eengine/emodelhooks.h"
#include "eengine/eraycast.h"
#include "eengine/estaticmesh.h"
#include "eengine/estaticmodel.h"
#include "eengine/estaticmodeltemplate.h"
#include "eengine/esurface.h"
#include "eengine/esurfaceset.h"
#include "eengine/eworld.h"
#include "emeshbuilder.h"
#include "emeshshapebuilder.h"
#include "roombuilder.h"

#if defined(KG_BENCH_BULLET)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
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

void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0xBE5D0000, ++s_nNext));
    cManager::Add(object);
}

class BenchSurface : public eSurface {
public:
    void CopyFrom(const cBase*) override {}
};

float Height(float x, float y) {
    return 3.0f * std::sin(x * 0.13f) * std::cos(y * 0.11f) + 0.5f * std::sin(x + y);
}

struct Query {
    mVector3 from, to;
};

struct Scene {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> indices;     // three a triangle, counter-clockwise seen from above
    cStaticMemPool roomPool{"BenchQueriesRooms", 0x100000, 0};
    cRoomBuilder rooms{roomPool};
    eWorld world;
    BenchSurface surface;
    eSurfaceSet* surfaces = nullptr;
    eStaticMesh* mesh = nullptr;
    eStaticModelTemplate* modelTemplate = nullptr;
    eStaticModel* model = nullptr;
    std::vector<Query> rays, spheres;

    Scene() {
        eModelHooks::Install();
        eMeshShape::Type();
        eStaticMesh::Type();
        eStaticModel::Type();
        eStaticModelTemplate::Type();
        eSurfaceSet::Type();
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
        eMeshShape* shape = builder.Build(&Pool());

        surface.SetGUID(cGUID(0xBE5D1000, 1));
        cManager::Add(&surface);
        surface.SetCollisionMask(eCollisionMask(-1));
        surfaces = static_cast<eSurfaceSet*>(cNewObject<eSurfaceSet>(&Pool(), nullptr));
        Register(surfaces);
        surfaces->m_surfaces.Add(cHandleT<eSurface>(&surface));

        mesh = eMeshBuilder::BuildStatic(&Pool(), {}, shape);
        mesh->m_fRadius = shape->GetBoundingRadius();
        Register(mesh);
        modelTemplate = eMeshBuilder::BuildStaticModel(&Pool(), mesh, nullptr, surfaces);
        Register(modelTemplate);

        rooms.AddBox(mBox(mVector3(-60, -60, -20), mVector3(60, 60, 60)));
        rooms.Finish();
        rooms.AddToWorld(world);
        model = static_cast<eStaticModel*>(cNewObject<eStaticModel>(&Pool(), nullptr));
        model->SetTemplate(modelTemplate->GetHandle(), true);
        model->SetLocalToWorld(mMatrix4::Identity());
        model->SetWorld(&world);
        model->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        eGeom::UpdateAll();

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
    ~Scene() {
        model->SetGeomFlags(0, eGeom::GF_VISIBLE);
        model->ClearWorld();
        rooms.RemoveFromWorld();
        delete model;
        delete modelTemplate;
        delete mesh;
        delete surfaces;
    }
};

Scene& GetScene() {
    static Scene s_scene;
    return s_scene;
}

// Our distance for a query, -1 on a miss.
float OurRay(Scene& scene, const Query& q) {
    eRayCast ray(q.from, q.to, ALL, false);
    return ray.RayCast(&scene.world, nullptr) ? ray.m_result.fDistance : -1.0f;
}

float OurSphere(Scene& scene, const Query& q, bool swept) {
    eRayCast cast(ALL, false);
    cast.Init(q.from, q.to, RADIUS, ALL, swept);
    return cast.SphereCast(&scene.world, nullptr) ? cast.m_result.fDistance : -1.0f;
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
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<btScalar> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    btCollisionObject object;
    btSphereShape sphere{RADIUS};

    BulletScene() {
        Scene& scene = GetScene();
        vertices.assign(scene.vertices.begin(), scene.vertices.end());
        array = std::make_unique<btTriangleIndexVertexArray>(
            int(scene.indices.size() / 3), scene.indices.data(), int(3 * sizeof(int)),
            int(vertices.size() / 3), vertices.data(), int(3 * sizeof(btScalar)));
        shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        object.setCollisionShape(shape.get());
        world.addCollisionObject(&object);
        world.updateAabbs();
    }
    ~BulletScene() { world.removeCollisionObject(&object); }

    float Ray(const Query& q) {
        const btVector3 from(q.from.x, q.from.y, q.from.z), to(q.to.x, q.to.y, q.to.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        world.rayTest(from, to, callback);
        return callback.hasHit() ? float(callback.m_closestHitFraction) * (to - from).length() : -1.0f;
    }
    float Sphere(const Query& q) {
        const btVector3 from(q.from.x, q.from.y, q.from.z), to(q.to.x, q.to.y, q.to.z);
        btCollisionWorld::ClosestConvexResultCallback callback(from, to);
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(to);
        world.convexSweepTest(&sphere, a, b, callback);
        return callback.hasHit() ? float(callback.m_closestHitFraction) * (to - from).length() : -1.0f;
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
