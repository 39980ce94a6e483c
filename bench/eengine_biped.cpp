// Walking characters: 200 characters walk for 600 frames of 1/30 s over a 5,000-triangle mesh of
// ramps (10 to 60 degrees, in bands along x rising to plateaus, those of the
// 60-degree bands 3 high and the others 1), flat ground and walls,
// their headings and speeds re-drawn every 2 s. Ours: each character a dynamic model whose biped
// controller sweeps a multisphere (radius 0.3, half length 0.6) over a static model. Bullet: each a
// btKinematicCharacterController on a btPairCachingGhostObject with a btCapsuleShapeZ of the same
// size, over a btBvhTriangleMeshShape of the same triangles, with step height 0 (ours does not
// step up), maximum slope 50 degrees, gravity 9.8 and the same walks. Characters do not collide
// with each other in either world.
// Behaviour counters (not timed): "steep_top_share", the share of characters that ever stood on
// the plateau of a 60-degree band; "slide_max", the largest drift of characters standing still on
// the 40 and 50-degree ramps for 10 s. The behaviours differ, so the time ratio is of cost only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/emodelhooks.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/emodels/eworldqueryhooks.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ebipedcontrollerconfig.h"
#include "eengine/ephysics/ebipedcontrollertemplate.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "emeshshapebuilder.h"

#if defined(KG_BENCH_BULLET)
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace {

constexpr int CHARACTERS = 200;
constexpr int FRAMES = 600;
constexpr int REDRAW = 60;
constexpr float DT = 1.0f / 30.0f;
constexpr int BANDS = 25;  // along x, 4 wide
constexpr int ROWS = 100;  // along y, 1 long: 5,000 triangles
constexpr float HALF = 50.0f;
constexpr float PLATEAU = 3.0f;
constexpr float PI = 3.14159265f;

float BandAngle(int band) { return 10.0f + 10.0f * float(band % 6); }
int BandOf(float x) { return std::clamp(int((x + HALF) / 4.0f), 0, BANDS - 1); }
// The steep bands' plateaus stand above the others', so that only their own ramps lead up.
float PlateauOf(int band) { return BandAngle(band) > 50.0f ? PLATEAU : 1.0f; }
// Up from y = -10 and down to y = 10 at the band's angle, the plateau between.
float Height(int band, float y) {
    const float t = std::tan(BandAngle(band) * PI / 180.0f);
    return std::clamp(t * (10.0f - std::fabs(y)), 0.0f, PlateauOf(band));
}

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchBiped", 0x4000000, 0);
    return s_pool;
}

void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0xBE5B0000, ++s_nNext));
    cManager::Add(object);
}

class BenchSurface : public eSurface {
public:
    explicit BenchSurface(cBase* owner = nullptr) : eSurface(owner) {}
    void CopyFrom(const cBase*) override {}
};

// The triangles of the scene: the banded ground (vertices doubled at band edges, so that a band's
// ramps keep their own angle and the steps between bands are walls) and the four outer walls.
struct Terrain {
    std::vector<float> vertices;
    std::vector<int> indices;
    Terrain() {
        for (int b = 0; b < BANDS; ++b)
            for (int j = 0; j < ROWS; ++j) {
                const float x0 = -HALF + 4.0f * float(b), x1 = x0 + 4.0f;
                const float y0 = -HALF + float(j), y1 = y0 + 1.0f;
                Quad({x0, y0, Height(b, y0)}, {x1, y0, Height(b, y0)}, {x1, y1, Height(b, y1)},
                     {x0, y1, Height(b, y1)});
            }
        const float h = 8.0f;
        // Facing in: our triangles are one-sided, and a wall facing out lets walkers off the edge.
        Quad({-HALF, -HALF, -1}, {-HALF, HALF, -1}, {-HALF, HALF, h}, {-HALF, -HALF, h});
        Quad({HALF, HALF, -1}, {HALF, -HALF, -1}, {HALF, -HALF, h}, {HALF, HALF, h});
        Quad({HALF, -HALF, -1}, {-HALF, -HALF, -1}, {-HALF, -HALF, h}, {HALF, -HALF, h});
        Quad({-HALF, HALF, -1}, {HALF, HALF, -1}, {HALF, HALF, h}, {-HALF, HALF, h});
    }
    void Quad(const mVector3& a, const mVector3& b, const mVector3& c, const mVector3& d) {
        const int first = int(vertices.size() / 3);
        for (const mVector3* v : {&a, &b, &c, &d}) vertices.insert(vertices.end(), {v->x, v->y, v->z});
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
};

// Where characters start and how they walk: the same draws for both worlds.
struct Walks {
    std::vector<mVector3> starts;
    std::vector<mVector3> velocities;  // per redraw, per character
    Walks() {
        std::mt19937 random(64);
        std::uniform_real_distribution<float> x(-46.0f, 46.0f), y(22.0f, 46.0f), unit(0.0f, 1.0f);
        for (int i = 0; i < CHARACTERS; ++i)
            starts.emplace_back(x(random), (i % 2 ? 1.0f : -1.0f) * y(random), 0.0f);
        for (int r = 0; r < FRAMES / REDRAW; ++r)
            for (int i = 0; i < CHARACTERS; ++i) {
                mVector3 v;
                v.SetHeading(360.0f * unit(random));
                v.Scale(1.0f + 2.0f * unit(random));
                velocities.push_back(v);
            }
    }
    const mVector3& Velocity(int frame, int character) const {
        return velocities[size_t((frame / REDRAW) * CHARACTERS + character)];
    }
};

// The behaviour measures of one world.
struct Behaviour {
    std::vector<bool> onSteepTop = std::vector<bool>(CHARACTERS, false);
    void Note(int character, const mVector3& bottom) {
        if (BandAngle(BandOf(bottom.x)) > 50.0f && bottom.z > PLATEAU - 0.1f)
            onSteepTop[size_t(character)] = true;
    }
    double Share() const {
        return double(std::count(onSteepTop.begin(), onSteepTop.end(), true)) / CHARACTERS;
    }
};

// Standing spots on the 40- and 50-degree ramps, 0.5 along the slope from its foot: the shape's
// bottom where its lower sphere (radius 0.3) just clears the ramp.
std::vector<mVector3> SlopeSpots() {
    std::vector<mVector3> spots;
    for (int b = 0; b < BANDS; ++b) {
        const float a = BandAngle(b);
        if (a != 40.0f && a != 50.0f) continue;
        const float y = -9.5f;
        spots.emplace_back(-HALF + 4.0f * float(b) + 2.0f, y,
                           Height(b, y) + 0.3f / std::cos(a * PI / 180.0f) - 0.3f);
    }
    return spots;
}

struct Ours {
    eWorld world;
    eStaticModel* ground = nullptr;
    std::vector<eDynamicModel*> models;
    std::vector<eBipedController*> bipeds;

    Ours() {
        eModelHooks::Install();
        eWorldQueryHooks::Install();
        eDynamicModel::InstallPhysicsHooks();
        static eStaticModelTemplate* s_pGround = GroundTemplate();
        ground = static_cast<eStaticModel*>(cNewObject<eStaticModel>(&Pool(), nullptr));
        ground->SetTemplate(s_pGround->GetHandle(), true);
        ground->SetLocalToWorld(mMatrix4::Identity());
        ground->SetWorld(&world);
        ground->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    }
    ~Ours() {
        for (eDynamicModel* model : models) {
            model->SetActiveController(nullptr);
            Remove(model);
        }
        Remove(ground);
    }
    static void Remove(eGeom* geom) {
        geom->SetGeomFlags(0, eGeom::GF_VISIBLE);
        geom->ClearWorld();
        delete geom;
    }
    static eStaticModelTemplate* GroundTemplate() {
        auto* surface = static_cast<BenchSurface*>(cNewObject<BenchSurface>(&Pool(), nullptr));
        surface->SetCollisionMask(eCollisionMask(-1));
        Register(surface);
        auto* surfaces = static_cast<eSurfaceSet*>(cNewObject<eSurfaceSet>(&Pool(), nullptr));
        surfaces->m_surfaces.Add(cHandleT<eSurface>(surface));
        Register(surfaces);
        const Terrain terrain;
        eMeshShapeBuilder builder;
        for (size_t v = 0; v < terrain.vertices.size(); v += 3)
            builder.AddVertex(
                mVector3(terrain.vertices[v], terrain.vertices[v + 1], terrain.vertices[v + 2]));
        for (size_t t = 0; t < terrain.indices.size(); t += 3)
            builder.AddTriangle(terrain.indices[t], terrain.indices[t + 1], terrain.indices[t + 2], 0);
        eStaticMesh* mesh = eMeshBuilder::BuildStatic(&Pool(), {}, builder.Build(&Pool()));
        mesh->m_fRadius = 75.0f;
        Register(mesh);
        eStaticModelTemplate* t = eMeshBuilder::BuildStaticModel(&Pool(), mesh, nullptr, surfaces);
        Register(t);
        return t;
    }
    static eDynamicModelTemplate* CharacterTemplate() {
        static eDynamicModelTemplate* s_pTemplate = [] {
            eMeshBuilder builder;
            builder.AddNode(-1, mMatrix4::Identity(), "Root");
            auto* body = static_cast<eMultiSphereShape*>(cNewObject<eMultiSphereShape>(&Pool(), nullptr));
            body->Set(0.3f, 0.6f);
            builder.AddCollider(body, 0, "Body", mMatrix4::Identity());
            builder.SetMaterials(0, 1.0f);
            eDynamicMesh* mesh = builder.BuildDynamic(&Pool());
            Register(mesh);
            auto* t =
                static_cast<eDynamicModelTemplate*>(cNewObject<eDynamicModelTemplate>(&Pool(), nullptr));
            Register(t);
            t->m_hMesh = cHandleT<eDynamicMesh>(mesh);
            // Models draw nothing here, but a model animates only with a skin.
            auto* materials = static_cast<eModelMtlSet*>(cNewObject<eModelMtlSet>(&Pool(), nullptr));
            Register(materials);
            auto* skin = static_cast<eSkin*>(cNewObject<eSkin>(&Pool(), nullptr));
            skin->m_materialSets.Add(cHandleT<eMaterialSet>(materials));
            Register(skin);
            t->m_skins.Add(cHandleT<eSkin>(skin));
            auto* biped =
                static_cast<eBipedControllerTemplate*>(cNewObject<eBipedControllerTemplate>(&Pool(), t));
            auto* config =
                static_cast<eBipedControllerConfig*>(cNewObject<eBipedControllerConfig>(&Pool(), biped));
            config->SetConfigName("Body");
            biped->config.Add(config);
            t->m_controllers.Add(biped);
            t->Initialize(&Pool(), true);
            return t;
        }();
        return s_pTemplate;
    }
    // A character with its shape's bottom at the point.
    void Add(const mVector3& bottom) {
        auto* model = static_cast<eDynamicModel*>(cNewObject<eDynamicModel>(&Pool(), nullptr));
        model->SetTemplate(CharacterTemplate()->GetHandle(), true);
        model->SetSkinIndex(0, 0, 0, cTime());
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos = mVector3(bottom.x, bottom.y, bottom.z + 0.91f);
        model->SetLocalToWorld(at);
        model->SetWorld(&world);
        model->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        eGeom::UpdateAll();
        model->ResetBodies(true);
        model->Update(0.0f);
        model->SetActiveController(eBipedController::Type());
        models.push_back(model);
        bipeds.push_back(static_cast<eBipedController*>(model->GetPhysicsController()));
    }
    void Step() {
        for (eBipedController* biped : bipeds) biped->PhysicsBipedUpdate(cTime(20), 9.8f);
    }
    mVector3 Bottom(int i) const {
        mVector3 p;
        bipeds[size_t(i)]->GetPosition(0, p);
        p.z -= 0.9f;
        return p;
    }
    void SetVelocity(int i, const mVector3& v) { bipeds[size_t(i)]->m_vVelocity = v; }
};

#if defined(KG_BENCH_BULLET)
struct Theirs {
    Terrain terrain;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btGhostPairCallback ghostCallback;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> groundShape;
    btCollisionObject ground;
    btCapsuleShapeZ capsule{0.3f, 1.2f};
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> characters;

    Theirs() {
        world.setGravity(btVector3(0, 0, -9.8f));
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        mesh = std::make_unique<btTriangleIndexVertexArray>(
            int(terrain.indices.size() / 3), terrain.indices.data(), int(3 * sizeof(int)),
            int(terrain.vertices.size() / 3), terrain.vertices.data(), int(3 * sizeof(float)));
        groundShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        ground.setCollisionShape(groundShape.get());
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    ~Theirs() {
        for (auto& c : characters) world.removeAction(c.get());
        for (auto& g : ghosts) world.removeCollisionObject(g.get());
        world.removeCollisionObject(&ground);
    }
    void Add(const mVector3& bottom) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        btTransform at;
        at.setIdentity();
        at.setOrigin(btVector3(bottom.x, bottom.y, bottom.z + 0.91f));
        ghost->setWorldTransform(at);
        ghost->setCollisionShape(&capsule);
        ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        auto controller =
            std::make_unique<btKinematicCharacterController>(ghost.get(), &capsule, 0.0f, btVector3(0, 0, 1));
        controller->setMaxSlope(50.0f * PI / 180.0f);
        controller->setGravity(btVector3(0, 0, -9.8f));
        world.addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        world.addAction(controller.get());
        ghosts.push_back(std::move(ghost));
        characters.push_back(std::move(controller));
    }
    void Step() { world.stepSimulation(DT, 0); }
    mVector3 Bottom(int i) const {
        const btVector3& p = ghosts[size_t(i)]->getWorldTransform().getOrigin();
        return mVector3(p.x(), p.y(), p.z() - 0.9f);
    }
    void SetVelocity(int i, const mVector3& v) {
        characters[size_t(i)]->setWalkDirection(btVector3(v.x * DT, v.y * DT, 0.0f));
    }
};
#endif

// The walks, timed, and the plateau share.
template <class World>
void Walk(benchmark::State& state) {
    static const Walks s_walks;
    double share = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        for (const mVector3& start : s_walks.starts) world->Add(start);
        Behaviour behaviour;
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; ++frame) {
            if (frame % REDRAW == 0)
                for (int i = 0; i < CHARACTERS; ++i) world->SetVelocity(i, s_walks.Velocity(frame, i));
            world->Step();
            state.PauseTiming();
            for (int i = 0; i < CHARACTERS; ++i) behaviour.Note(i, world->Bottom(i));
            state.ResumeTiming();
        }
        state.PauseTiming();
        share = behaviour.Share();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["steep_top_share"] = share;
    state.counters["character_frames"] = double(CHARACTERS) * FRAMES;
    // The largest drift of characters standing still on walkable ramps for 10 s.
    World standing;
    const std::vector<mVector3> spots = SlopeSpots();
    for (const mVector3& spot : spots) standing.Add(spot);
    for (int frame = 0; frame < 10; ++frame) standing.Step();
    std::vector<mVector3> settled;
    for (size_t i = 0; i < spots.size(); ++i) settled.push_back(standing.Bottom(int(i)));
    for (int frame = 0; frame < 300; ++frame) standing.Step();
    float slide = 0.0f;
    for (size_t i = 0; i < spots.size(); ++i)
        slide = std::max(slide, mVector3::Distance(settled[i], standing.Bottom(int(i))));
    state.counters["slide_max"] = slide;
}

void BM_BipedWalk(benchmark::State& state) { Walk<Ours>(state); }
BENCHMARK(BM_BipedWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

#if defined(KG_BENCH_BULLET)
void BM_BulletCharacterWalk(benchmark::State& state) { Walk<Theirs>(state); }
BENCHMARK(BM_BulletCharacterWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
