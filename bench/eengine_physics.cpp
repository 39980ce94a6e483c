// The broadphase: 16,384 boxes (0.5-2 units) moving at random inside a 64-unit cube for 1,000
// frames, each frame refitting every box (a pass runs only when a box leaves its enlarged box),
// beside Bullet's btDbvtBroadphase given the same enlarged boxes on the same frames and asked for
// its pairs. At the first frame both pair sets are checked against an O(n^2) overlap test.
// The 1,240-box pyramid, one substep of 1/60 s with 10 iterations, beside Bullet's discrete dynamics
// world with its sequential-impulse solver on the same boxes (same start, same friction and
// restitution). Both time the same span: the first 200 substeps from rest, before the pile
// sleeps (the "awake" counter is the boxes still awake after the last timed step). Each world's drift after
// 10 s (600 substeps from rest) is how far the boxes moved from where they started: the largest
// distance ("drift_max") and the mean over all boxes ("drift_mean").
// The settling table: the 10- and 15-box stacks and the 6-, 10- and 15-layer pyramids, each from
// rest for 10 s in steps of 1/60 s (ours in frames of two), beside Bullet's discrete dynamics world
// set up as for the pyramid, with its default deactivation. A row times the run until every box
// sleeps, or until 10 s, and gives "sleep_s" (when every box slept; -1 for never), "top_drift" and
// "drift_max" (the top box's and the largest horizontal distance from the start at 10 s) and
// "energy_gain" (the largest rise of kinetic plus potential energy above the start, J).
// MergeSortList of 10^5 nodes beside std::list::sort, for the record.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cmergesortlist.h"
#include "ccore/cstartup.h"
#include "ccore/ctime.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ebase/estartup.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eworld.h"

#include "physicsscene.h"

#if defined(KG_BENCH_BULLET)
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace {

constexpr int BOXES = 16384;
constexpr int FRAMES = 1000;
constexpr float HALF_WORLD = 32.0f;
constexpr float DT = 1.0f / 30.0f;

class BenchGeom : public eGeom {
public:
    void CopyFrom(const cBase*) override {}
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
};
class BenchSurface : public eSurface {
public:
    void CopyFrom(const cBase*) override {}
};

// The moving boxes: the same seed gives the same boxes, velocities and motion.
struct Swarm {
    explicit Swarm(bool inWorld) {
        geom.SetWorld(inWorld ? &world : nullptr);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> pos(-HALF_WORLD + 2, HALF_WORLD - 2), size(0.25f, 1.0f),
            vel(-3, 3);
        for (int i = 0; i < BOXES; ++i) {
            shapes.push_back(std::make_unique<eBoxShape>());
            shapes.back()->SetHalfExtents(mVector3(size(rng), size(rng), size(rng)));
            bodies.push_back(std::make_unique<eRigidBodyState>());
            eRigidBodyState* b = bodies.back().get();
            b->pGeom = &geom;
            b->SetShape(shapes.back().get());
            b->hSurface = &surface;
            b->collisionMask = ~0u;
            b->SetFlags(RBSF_SIMULATED | RBSF_INWORLD, RBSF_SLEEPING);
            b->nSubObjectMask = ~0u;
            b->transform.m_pos = mVector3(pos(rng), pos(rng), pos(rng));
            b->vLinearVelocity = mVector3(vel(rng), vel(rng), vel(rng));
        }
    }
    // Moves a body one frame, bouncing off the cube's walls.
    static mVector3 Step(eRigidBodyState* b) {
        mVector3 p = b->GetPosition();
        p.AddScaled(b->vLinearVelocity, DT);
        for (int a = 0; a < 3; ++a)
            if (p[a] < -HALF_WORLD + 1 || p[a] > HALF_WORLD - 1)
                b->vLinearVelocity[a] = -b->vLinearVelocity[a];
        return p;
    }

    eWorld world;
    BenchGeom geom;
    BenchSurface surface;
    std::vector<std::unique_ptr<eBoxShape>> shapes;
    std::vector<std::unique_ptr<eRigidBodyState>> bodies;
};

using PairKeys = std::set<std::pair<int, int>>;

PairKeys BruteForce(const Swarm& s) {
    PairKeys out;
    for (int i = 0; i < BOXES; ++i)
        for (int j = i + 1; j < BOXES; ++j)
            if (s.bodies[i]->box.Classify(s.bodies[j]->box) != mVolume::NONE) out.insert({i, j});
    return out;
}

struct OurWorld {
    OurWorld() : swarm(true) {
        config.m_nAabbTreeNodes = BOXES;
        config.m_nCollisionPairs = 8 * BOXES;
        ePhysics::Create();
        for (auto& b : swarm.bodies) ePhysics::Get()->GetBroadphase().AddBody(b.get());
    }
    ~OurWorld() {
        for (auto& b : swarm.bodies) ePhysics::Get()->GetBroadphase().RemoveBody(b.get());
        ePhysics::Destroy();
    }
    void Frame() {
        for (auto& b : swarm.bodies) b->SetPosition(Swarm::Step(b.get()));
    }
    // Bodies were made one after another, so their serials run on from the first one's.
    int Index(const eRigidBodyState* b) const { return int(b->GetSerial() - swarm.bodies[0]->GetSerial()); }
    PairKeys Pairs() {
        PairKeys out;
        eBroadphase& bp = ePhysics::Get()->GetBroadphase();
        eCollisionPair* head = bp.GetFirstActivePair();
        eCollisionPair* p = head;
        for (bool first = true; p && (first || p != head); first = false, p = p->pNext)
            out.insert({Index(p->pA), Index(p->pB)});
        return out;
    }

    eConfigBase config;
    Swarm swarm;
};

void BM_Broadphase_Ours(benchmark::State& state) {
    OurWorld w;
    if (w.Pairs() != BruteForce(w.swarm)) state.SkipWithError("pairs differ from the O(n^2) test");
    for (auto _ : state) w.Frame();
    state.counters["pairs"] = double(ePhysics::Get()->GetBroadphase().GetNumPairs());
}
BENCHMARK(BM_Broadphase_Ours)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
// Bullet's tree given our enlarged boxes: a box is handed over only on the frames where ours changed.
struct BulletWorld {
    BulletWorld() : swarm(false) {
        for (int i = 0; i < BOXES; ++i) {
            eRigidBodyState* b = swarm.bodies[i].get();
            b->ComputeFatBox();
            proxies.push_back(dbvt.createProxy(Vec(b->box.m_min), Vec(b->box.m_max), 0,
                                               reinterpret_cast<void*>(intptr_t(i)), 1, 1, dispatcher));
        }
        dbvt.calculateOverlappingPairs(dispatcher);
    }
    static btVector3 Vec(const mVector3& v) { return btVector3(v.x, v.y, v.z); }
    void Frame() {
        for (int i = 0; i < BOXES; ++i) {
            eRigidBodyState* b = swarm.bodies[i].get();
            b->transform.m_pos = Swarm::Step(b);
            mBox tight;
            b->ComputeTightBox(tight);
            if (b->box.Classify(tight) == mVolume::FULL) continue;
            b->ComputeFatBox();
            dbvt.setAabb(proxies[i], Vec(b->box.m_min), Vec(b->box.m_max), dispatcher);
        }
        dbvt.calculateOverlappingPairs(dispatcher);
    }
    PairKeys Pairs() {
        PairKeys out;
        btOverlappingPairCache* cache = dbvt.getOverlappingPairCache();
        for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& p = cache->getOverlappingPairArray()[i];
            int a = int(intptr_t(p.m_pProxy0->m_clientObject)),
                b = int(intptr_t(p.m_pProxy1->m_clientObject));
            out.insert({a < b ? a : b, a < b ? b : a});
        }
        return out;
    }

    Swarm swarm;
    btDispatcher* dispatcher = nullptr;  // no narrow phase: pairs carry no algorithm
    btDbvtBroadphase dbvt;
    std::vector<btBroadphaseProxy*> proxies;
};

void BM_Broadphase_BulletDbvt(benchmark::State& state) {
    auto w = std::make_unique<BulletWorld>();
    if (w->Pairs() != BruteForce(w->swarm)) state.SkipWithError("pairs differ from the O(n^2) test");
    for (auto _ : state) w->Frame();
    state.counters["pairs"] = double(w->dbvt.getOverlappingPairCache()->getNumOverlappingPairs());
}
BENCHMARK(BM_Broadphase_BulletDbvt)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);
#endif

constexpr int PYRAMID_LAYERS = 15;
constexpr int PYRAMID_STEPS = 200;  // the timed span: the first substeps from rest
constexpr int DRIFT_STEPS = 600;    // 10 s of 1/60 s substeps

// The type records and the narrow phase's contact table, once.
bool StartEngine() {
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(eStartup::GetEngineList());
    return true;
}

// The largest and the mean distance between each box's start and end.
struct Drift {
    double most = 0.0;
    double mean = 0.0;
    void Report(benchmark::State& state) const {
        state.counters["drift_max"] = most;
        state.counters["drift_mean"] = mean;
    }
};

template <typename Vec, typename Distance>
Drift MeasureDrift(const std::vector<Vec>& start, const std::vector<Vec>& end, Distance distance) {
    Drift drift;
    double sum = 0.0;
    for (size_t i = 0; i < start.size(); ++i) {
        const double d = distance(start[i], end[i]);
        drift.most = std::max(drift.most, d);
        sum += d;
    }
    drift.mean = start.empty() ? 0.0 : sum / double(start.size());
    return drift;
}

// Our pyramid stepped by single 1/60 s substeps (10 ticks, one substep a frame).
struct OurPyramid {
    OurPyramid() : scene(Options()) { ePhysics::Get()->SetSubsteps(1); }
    static PhysicsSceneOptions Options() {
        static const bool started = StartEngine();
        (void)started;
        PhysicsSceneOptions o;
        o.scene = "pyramid";
        o.layers = PYRAMID_LAYERS;
        return o;
    }
    void Step() { ePhysics::Get()->Update(cTime(10)); }
    // The boxes, the static ground left out.
    std::vector<mVector3> Positions() const {
        std::vector<mVector3> out;
        for (int i = 0; i < scene.GetNumBodies(); ++i)
            if (scene.GetBody(i)->HasFlags(RBSF_SIMULATED)) out.push_back(scene.GetBody(i)->GetPosition());
        return out;
    }
    int Awake() const {
        int n = 0;
        for (int i = 0; i < scene.GetNumBodies(); ++i)
            if (scene.GetBody(i)->HasFlags(RBSF_SIMULATED) && !scene.GetBody(i)->HasFlags(RBSF_SLEEPING)) ++n;
        return n;
    }
    PhysicsScene scene;
};

void BM_Pyramid_Ours(benchmark::State& state) {
    // Once per run: repetitions time the same span again.
    static const Drift drift = [] {
        OurPyramid w;
        const std::vector<mVector3> start = w.Positions();
        for (int i = 0; i < DRIFT_STEPS; ++i) w.Step();
        return MeasureDrift(start, w.Positions(), [](const mVector3& a, const mVector3& b) {
            return double(mVector3::Distance(a, b));
        });
    }();
    drift.Report(state);
    OurPyramid w;
    for (auto _ : state) w.Step();
    state.counters["rows"] = double(ePhysics::Get()->GetLastSolverTable().GetNumRows());
    state.counters["awake"] = double(w.Awake());
}
BENCHMARK(BM_Pyramid_Ours)->Iterations(PYRAMID_STEPS)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
// The boxes of a scene where it starts them, the static ground left out.
std::vector<mVector3> ScenePositions(const PhysicsSceneOptions& options) {
    static const bool started = StartEngine();
    (void)started;
    const PhysicsScene scene(options);
    std::vector<mVector3> out;
    for (int i = 0; i < scene.GetNumBodies(); ++i)
        if (scene.GetBody(i)->HasFlags(RBSF_SIMULATED)) out.push_back(scene.GetBody(i)->GetPosition());
    return out;
}

// The same boxes in Bullet: 10 iterations, warm starting on, split impulse off, one fixed substep.
struct BulletPyramid {
    explicit BulletPyramid(const std::vector<mVector3>& boxes)
        : dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration),
          unit(btVector3(0.5f, 0.5f, 0.5f)),
          groundShape(btVector3(50, 50, 0.5f)) {
        world.setGravity(btVector3(0, 0, -9.8f));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 10;
        info.m_splitImpulse = 0;
        info.m_solverMode |= SOLVER_USE_WARMSTARTING;
        Add(&groundShape, btVector3(0, 0, -0.5f), 0.0f);
        for (const mVector3& p : boxes) Add(&unit, btVector3(p.x, p.y, p.z), 1.0f);
    }
    ~BulletPyramid() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void Add(btCollisionShape* shape, const btVector3& position, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        states.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), position)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
        // Bullet multiplies the two bodies' values: each body gets the root of ours, so that every
        // pair has our default surface record's friction 0.5 and restitution 0.3.
        info.m_friction = std::sqrt(0.5f);
        info.m_restitution = std::sqrt(0.3f);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void Step() { world.stepSimulation(1.0f / 60.0f, 0); }
    // The boxes, the static ground left out.
    std::vector<btVector3> Positions() const {
        std::vector<btVector3> out;
        for (const auto& b : bodies)
            if (!b->isStaticObject()) out.push_back(b->getWorldTransform().getOrigin());
        return out;
    }
    int Awake() const {
        int n = 0;
        for (const auto& b : bodies)
            if (!b->isStaticObject() && b->isActive()) ++n;
        return n;
    }
    // Kinetic plus potential energy of the boxes, the spin's in the body frame as ours is.
    double Energy() const {
        double energy = 0.0;
        for (const auto& b : bodies) {
            if (b->isStaticObject()) continue;
            const double mass = 1.0 / double(b->getInvMass());
            const btVector3 w = b->getAngularVelocity() * b->getWorldTransform().getBasis();
            const btVector3& inverseInertia = b->getInvInertiaDiagLocal();
            energy += 0.5 * mass * double(b->getLinearVelocity().length2());
            for (int a = 0; a < 3; ++a)
                energy += 0.5 * double(w[a]) * double(w[a]) / double(inverseInertia[a]);
            energy += mass * 9.8 * double(b->getWorldTransform().getOrigin().z());
        }
        return energy;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape unit;
    btBoxShape groundShape;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_Pyramid_BulletDiscreteWorld(benchmark::State& state) {
    static const Drift drift = [] {
        auto w = std::make_unique<BulletPyramid>(ScenePositions(OurPyramid::Options()));
        const std::vector<btVector3> start = w->Positions();
        for (int i = 0; i < DRIFT_STEPS; ++i) w->Step();
        return MeasureDrift(start, w->Positions(),
                            [](const btVector3& a, const btVector3& b) { return double((b - a).length()); });
    }();
    drift.Report(state);
    auto w = std::make_unique<BulletPyramid>(ScenePositions(OurPyramid::Options()));
    for (auto _ : state) w->Step();
    state.counters["awake"] = double(w->Awake());
}
BENCHMARK(BM_Pyramid_BulletDiscreteWorld)->Iterations(PYRAMID_STEPS)->Unit(benchmark::kMillisecond);
#endif

constexpr int SETTLE_STEPS = 600;  // 10 s of 1/60 s steps

// The settling table's scenes, one row each (the benchmark's argument).
PhysicsSceneOptions SettleOptions(benchmark::State& state) {
    static const struct {
        const char* scene;
        int layers;
    } rows[] = {{"stack", 10}, {"stack", 15}, {"pyramid", 6}, {"pyramid", 10}, {"pyramid", 15}};
    PhysicsSceneOptions o;
    o.scene = rows[state.range(0)].scene;
    o.layers = rows[state.range(0)].layers;
    state.SetLabel(o.scene + " " + std::to_string(o.layers));
    return o;
}

// One world's figures for the table.
struct Settled {
    double sleep = -1.0;  // seconds
    double topDrift = 0.0;
    double maxDrift = 0.0;
    double gain = 0.0;
    void Report(benchmark::State& state) const {
        state.counters["sleep_s"] = sleep;
        state.counters["top_drift"] = topDrift;
        state.counters["drift_max"] = maxDrift;
        state.counters["energy_gain"] = gain;
    }
};

void BM_Settle_Ours(benchmark::State& state) {
    const PhysicsSceneOptions o = SettleOptions(state);
    static const bool started = StartEngine();
    (void)started;
    const int frames = SETTLE_STEPS / 2;
    Settled settled;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<PhysicsScene>(o);
        state.ResumeTiming();
        while (scene->GetFrames() < frames && scene->GetSleepFrame() < 0) scene->Frame();
        state.PauseTiming();
        while (scene->GetFrames() < frames) scene->Frame();
        settled.sleep = scene->GetSleepFrame() < 0 ? -1.0 : double(scene->GetSleepFrame()) * 2.0 / 60.0;
        settled.topDrift = scene->GetTopDrift();
        settled.maxDrift = scene->GetMaxDrift();
        settled.gain = scene->GetEnergyGain();
        scene.reset();
        state.ResumeTiming();
    }
    settled.Report(state);
}
BENCHMARK(BM_Settle_Ours)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
// Bullet's run: the energy and the sleep test after every step, as ours takes them after every
// frame.
struct BulletSettle {
    explicit BulletSettle(const std::vector<mVector3>& boxes) : world(boxes), start(world.Positions()) {
        startEnergy = world.Energy();
        for (size_t i = 0; i < start.size(); ++i)
            if (start[i].z() > start[top].z()) top = i;
    }
    void Step() {
        world.Step();
        ++steps;
        settled.gain = std::max(settled.gain, world.Energy() - startEnergy);
        if (world.Awake() > 0)
            settled.sleep = -1.0;
        else if (settled.sleep < 0.0)
            settled.sleep = double(steps) / 60.0;
    }
    void Finish() {
        const std::vector<btVector3> end = world.Positions();
        for (size_t i = 0; i < start.size(); ++i) {
            btVector3 d = end[i] - start[i];
            d.setZ(0.0f);
            settled.maxDrift = std::max(settled.maxDrift, double(d.length()));
            if (i == top) settled.topDrift = double(d.length());
        }
    }

    BulletPyramid world;
    std::vector<btVector3> start;
    size_t top = 0;
    double startEnergy = 0.0;
    int steps = 0;
    Settled settled;
};

void BM_Settle_BulletDiscreteWorld(benchmark::State& state) {
    const std::vector<mVector3> boxes = ScenePositions(SettleOptions(state));
    Settled settled;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<BulletSettle>(boxes);
        state.ResumeTiming();
        while (run->steps < SETTLE_STEPS && run->settled.sleep < 0.0) run->Step();
        state.PauseTiming();
        while (run->steps < SETTLE_STEPS) run->Step();
        run->Finish();
        settled = run->settled;
        run.reset();
        state.ResumeTiming();
    }
    settled.Report(state);
}
BENCHMARK(BM_Settle_BulletDiscreteWorld)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

struct Node {
    int key;
    Node* pNext;
    Node* pPrev;
};

void BM_MergeSortList(benchmark::State& state) {
    std::vector<Node> nodes(100000);
    std::mt19937 rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i] = {int(rng()), &nodes[(i + 1) % nodes.size()],
                        &nodes[(i + nodes.size() - 1) % nodes.size()]};
        }
        state.ResumeTiming();
        Node* head = MergeSortList<Node, &Node::pNext, &Node::pPrev>(
            &nodes[0],
            [](const Node& a, const Node& b) { return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0); });
        benchmark::DoNotOptimize(head);
    }
}
BENCHMARK(BM_MergeSortList)->Unit(benchmark::kMillisecond);

void BM_MergeSortList_StdList(benchmark::State& state) {
    std::mt19937 rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        std::list<int> list;
        for (int i = 0; i < 100000; ++i) list.push_back(int(rng()));
        state.ResumeTiming();
        list.sort();
        benchmark::DoNotOptimize(list.front());
    }
}
BENCHMARK(BM_MergeSortList_StdList)->Unit(benchmark::kMillisecond);

}  // namespace
