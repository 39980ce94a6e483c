/*
 * Turns a scene name into a list of body plans, builds the bodies in a physics world of its own
 * and measures them as they are stepped. The constructor picks the plans, sizes Impl from their
 * number, lets Impl::Build make the bodies and then records start heights, positions and energy.
 * Frame advances the global ePhysics instance and updates the running figures; the getters, Dump
 * and the printing methods read the live bodies against those start values. Impl creates and
 * destroys that global instance, so two scenes must not be alive at once. An unknown scene name
 * leaves no Impl, so IsValid has to hold before anything is stepped or printed.
 */
#include "physicsscene.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cmemallocator.h"
#include "ccore/cnewobject.h"
#include "ccore/csourcepath.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctime.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedcontrollerconfig.h"
#include "eengine/ephysics/esolvertable.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceproperty.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eworld.h"
#include "roombuilder.h"

namespace {

constexpr float GRAVITY = 9.8f;
constexpr float BOX_HALF = 0.5f;
// Distance between the centres of stacked layers: boxes are 1 high, so each layer starts 1 mm
// clear of the one below instead of touching or overlapping it.
constexpr float LAYER_GAP = 1.001f;
constexpr float SWARM_SIDE = 40.0f;
constexpr float SWARM_SPEED = 5.0f;
constexpr float WALL_HALF = 0.5f;
constexpr float ROOM_MARGIN = 20.0f;

// The one geom that all bodies of a scene share. The using line makes SetRadius callable from
// Impl, which sizes the geom by hand.
class SceneGeom : public eGeom {
public:
    explicit SceneGeom(cBase* owner = nullptr) : eGeom(owner) {}
    using eGeom::SetRadius;
    void CopyFrom(const cBase*) override {}
    // Never drawn: the scenes have no camera.
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
};

class SceneSurface : public eSurface {
public:
    explicit SceneSurface(cBase* owner = nullptr) : eSurface(owner) {}
    void CopyFrom(const cBase*) override {}
};

// One box entity: a simulated controller of one body.
class SceneController : public eSimulatedController {
public:
    explicit SceneController(cBase* owner = nullptr) : eSimulatedController(owner) {}
    void CopyFrom(const cBase*) override {}
    void GetModelTransform(mMatrix4& out, eDynamicModel*) override { GetTransform(0, out); }
    // Bounds come from the fat box of the controller's only body, state 0, not from its exact
    // shape.
    void GetWorldBounds(mBox& box, mVector3& position) override {
        GetState(0).pBody->GetFatBox(box);
        position = GetState(0).pBody->GetPosition();
    }
};

// A uniform float in [lo, hi) from the generator's bits, the same on every library.
float Uniform(std::mt19937& rng, float lo, float hi) {
    // Dropping 8 of the 32 random bits leaves 24, which a float holds exactly; dividing by 2^24
    // then gives a fraction below 1. Library distributions are avoided because their output may
    // differ between implementations.
    return lo + (hi - lo) * float(rng() >> 8) * (1.0f / 16777216.0f);
}

// Folds the four bytes of the float into the hash, lowest first by shifting, so the byte order of
// the host does not matter. It works on bits, not values: 0.0 and -0.0 hash differently.
uint64_t Fnv1a(uint64_t hash, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Calls f for each pair of both list rings.
template <typename F>
void ForEachPair(eBroadphase& broadphase, F f) {
    // A ring ends where it began, so the first flag lets the head through once and the walk stops
    // on meeting it again; an empty ring has a null head and is skipped. f must not unlink or free
    // the pair, since pNext is read after the call.
    for (eCollisionPair* head : {broadphase.GetFirstActivePair(), broadphase.GetFirstInactivePair()}) {
        eCollisionPair* pair = head;
        for (bool first = true; pair && (first || pair != head); first = false, pair = pair->pNext) f(pair);
    }
}

// A body to be made: position, half extents, velocity, simulated, mass.
struct BodyPlan {
    mVector3 position;
    mVector3 half;
    mVector3 velocity;
    bool simulated;
    float mass = 1.0f;
};

class SceneConfig : public eSimulatedControllerConfig {
public:
    void CopyFrom(const cBase*) override {}
};

}  // namespace

// Owns everything the scene puts into the engine. Members are destroyed in reverse order of
// declaration after the destructor body, so the pool, declared first, outlives all the others.
struct PhysicsScene::Impl {
    explicit Impl(size_t bodies)
        : pool("Physics Scene", uint32_t(bodies * 4096 + (1u << 20)), 0), surface(nullptr) {
        // Capacities grow with the number of bodies, statics included. A 15-layer pyramid has 1240
        // boxes and the ground, 1241 bodies: 2498 tree nodes, 19920 pairs and 79488 constraints.
        config.m_nAabbTreeNodes = int(bodies * 2 + 16);
        config.m_nCollisionPairs = int(bodies * 16 + 64);
        config.m_nCollisionConstraints = int(bodies * 64 + 64);
        // Room for every box touching its neighbours on all sides and the layer below: no row dropped.
        ePhysics::SetSolverRowCapacity(int(bodies * 128 + 4096));
        ePhysics::Create();
        ePhysics* physics = ePhysics::Get();
        physics->SetSubsteps(2);
        physics->SetIterations(10);
        physics->SetGravity(GRAVITY);
        // The default surface record, through a property table that references resolve to.
        table = static_cast<eSurfacePropertyTable*>(cNewObject<eSurfacePropertyTable>(&pool, nullptr));
        table->SetGUID(cGUID(0x50485953, 1));
        cManager::Add(table);
        surface.SetName("default");
        surface.SetCollisionMask(-1);
        surface.SetProperty(
            table->AddProperty(static_cast<eSurfaceProperty*>(cNewObject<eSurfaceProperty>(&pool, table))));
        table->FitPairs();
        unitBox.SetHalfExtents(mVector3(BOX_HALF, BOX_HALF, BOX_HALF));
        SetMass(boxConfig, 1.0f);
    }

    // A unit cube's mass properties for the mass.
    static void SetMass(SceneConfig& c, float mass) {
        // A solid cube of side 1 has inertia m(1 + 1)/12 = m/6 about each axis, so mass 1 gives an
        // inverse inertia of 6. This holds for unit cubes only; other box sizes would need their
        // own formula.
        const float inertia = mass / 6.0f;
        c.m_fMass = mass;
        c.m_fInverseMass = 1.0f / mass;
        c.m_vInverseInertia = mVector3(1.0f / inertia, 1.0f / inertia, 1.0f / inertia);
    }

    // The config of the mass: the shared one for unit masses, else one of its own.
    SceneConfig* ConfigFor(float mass) {
        if (mass == 1.0f) return &boxConfig;
        // Each config is a separate heap object, so the pointer handed to a controller stays good
        // when the vector grows.
        configs.push_back(std::make_unique<SceneConfig>());
        SetMass(*configs.back(), mass);
        return configs.back().get();
    }

    // Teardown order matters: controllers and remaining bodies leave the broadphase while physics
    // still exists, then physics goes, then the objects are destroyed, and only then is their
    // memory freed. The row capacity is global, so it is put back to its default for whoever
    // creates physics next.
    ~Impl() {
        eBroadphase& broadphase = ePhysics::Get()->GetBroadphase();
        for (SceneController* c : controllers) c->RemoveFromPhysics(nullptr);
        for (eRigidBodyState* b : bodies)
            if (b->pTreeNode) broadphase.RemoveBody(b);
        ePhysics::Destroy();
        ePhysics::SetSolverRowCapacity(eSolverTable::DEFAULT_CAPACITY);
        // Bodies and controllers were constructed in place inside raw blocks, so their destructors
        // are called by hand and the blocks are freed separately afterwards.
        for (SceneController* c : controllers) c->~SceneController();
        for (eRigidBodyState* b : bodies) b->~eRigidBodyState();
        for (void* block : blocks) cMemFree(block);
        for (eBoxShape* s : shapes) delete s;
        delete table;
    }

    // Makes every body in order, each into the slot the storage order gives it.
    void Build(const std::vector<BodyPlan>& plans, bool reverse) {
        const size_t n = plans.size();
        PlaceInRoom(plans);
        auto* bodyBlock =
            static_cast<eRigidBodyState*>(Alloc(sizeof(eRigidBodyState) * n, alignof(eRigidBodyState)));
        // Sized for every plan so that a controller uses the same slot number as its body. Slots
        // of static bodies stay unconstructed, which is why the destructor goes through the
        // controllers list and not the block.
        auto* controllerBlock =
            static_cast<SceneController*>(Alloc(sizeof(SceneController) * n, alignof(SceneController)));
        for (size_t i = 0; i < n; ++i) {
            // Only the address changes with reverse: of 3 bodies, body 0 goes to slot 2 and body 2
            // to slot 0. The bodies list still follows plan order, so indices, dumps and the hash
            // can be compared between both layouts.
            const size_t slot = reverse ? n - 1 - i : i;
            eRigidBodyState* body = new (&bodyBlock[slot]) eRigidBodyState();
            bodies.push_back(body);
            SetUp(body, plans[i]);
            if (!plans[i].simulated) continue;
            SceneController* controller = new (&controllerBlock[slot]) SceneController(nullptr);
            controllers.push_back(controller);
            body->pController = controller;
            controller->AddState(body, ConfigFor(plans[i].mass));
        }
        eBroadphase& broadphase = ePhysics::Get()->GetBroadphase();
        // Bodies enter the broadphase only after all of them are set up, and in plan order
        // whatever their slots; the controllers follow once every body is in.
        for (eRigidBodyState* body : bodies) broadphase.AddBody(body);
        for (SceneController* controller : controllers) controller->AddToPhysics(nullptr);
    }

    // One room holding the whole scene with room to move, and the bodies' geom inside it: bodies
    // whose geom is in no room are not stepped.
    void PlaceInRoom(const std::vector<BodyPlan>& plans) {
        // Covers both extreme corners of every plan before the margin is added. In the drop scene
        // the ground reaches down to z = -1 and the box up to 5.5, so the shared geom is centred
        // at z = 2.25. Nothing here moves the geom afterwards, however far the bodies travel.
        mBox bounds;
        for (const BodyPlan& plan : plans) {
            mVector3 corner;
            corner.Sub(plan.position, plan.half);
            bounds.AddPoint(corner);
            corner.Add(plan.position, plan.half);
            bounds.AddPoint(corner);
        }
        bounds.Grow(mVector3(ROOM_MARGIN, ROOM_MARGIN, ROOM_MARGIN));
        rooms.AddBox(bounds);
        rooms.Finish();
        rooms.AddToWorld(world);
        mMatrix4 at = mMatrix4::Identity();
        bounds.GetCenter(at.m_pos);
        geom.SetRadius(BOX_HALF);
        geom.SetLocalToWorld(at);
        geom.SetWorld(&world);
        geom.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    }

    void SetUp(eRigidBodyState* body, const BodyPlan& plan) {
        eBoxShape* shape = &unitBox;
        // Unit boxes all share one shape. Other sizes, such as the ground and walls, get a shape
        // of their own, which the shapes list owns until the destructor deletes it.
        if (plan.half != unitBox.GetHalfExtents()) {
            shapes.push_back(new eBoxShape());
            shapes.back()->SetHalfExtents(plan.half);
            shape = shapes.back();
        }
        body->pGeom = &geom;
        body->SetShape(shape);
        body->hSurface = &surface;
        body->collisionMask = 0xFFFFFFFFu;
        body->nSubObjectMask = 0xFFFFFFFFu;
        body->transform.m_pos = plan.position;
        body->vLinearVelocity = plan.velocity;
        // The simulated flag set here is what the energy, drift and sleep figures test to leave
        // out the ground and walls.
        body->SetFlags(RBSF_INWORLD | (plan.simulated ? RBSF_SIMULATED : 0),
                       plan.simulated ? RBSF_SLEEPING : 0);
    }

    void* Alloc(size_t bytes, size_t align) {
        // An empty request still asks for one byte, and the alignment is raised to at least 16.
        // The block is recorded so that the destructor can free it.
        void* block = pool.GetAllocator()->Alloc(bytes ? bytes : 1, uint32_t(align < 16 ? 16 : align),
                                                 cSOURCE_FILE, __LINE__);
        blocks.push_back(block);
        return block;
    }

    cStaticMemPool pool;
    eConfigBase config;
    eWorld world;
    SceneGeom geom;
    // Destroyed before the geom and the world: the rooms leave the world first.
    cRoomBuilder rooms{pool};
    SceneSurface surface;
    // Allocated from the pool but owned through this plain pointer: the destructor deletes it
    // explicitly, before the pool goes.
    eSurfacePropertyTable* table;
    eBoxShape unitBox;
    SceneConfig boxConfig;
    std::vector<std::unique_ptr<SceneConfig>> configs;
    std::vector<eBoxShape*> shapes;
    std::vector<void*> blocks;
    // In plan order, not address order. These point into a block held in blocks and do not own
    // their memory.
    std::vector<eRigidBodyState*> bodies;
    std::vector<SceneController*> controllers;
};

namespace {

void AddBox(std::vector<BodyPlan>& plans, const mVector3& position,
            const mVector3& velocity = mVector3::Zero()) {
    plans.push_back({position, mVector3(BOX_HALF, BOX_HALF, BOX_HALF), velocity, true});
}

void AddStatic(std::vector<BodyPlan>& plans, const mVector3& position, const mVector3& half) {
    plans.push_back({position, half, mVector3::Zero(), false});
}

// Square layers, each one box narrower per side than the one below: layer k holds (layers - k)^2
// boxes, 1240 in all for 15 layers.
void Pyramid(std::vector<BodyPlan>& plans, int layers) {
    for (int k = 0; k < layers; ++k) {
        const int side = layers - k;
        // Centres each layer on the origin by shifting it half a box per level. With 3 layers, the
        // rows start at -1, -0.5 and 0, giving centres -1, 0, 1, then -0.5, 0.5, then 0, so each
        // upper box rests across four lower ones.
        const float offset = 0.5f * float(k) - 0.5f * float(layers - 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                AddBox(plans,
                       mVector3(offset + float(x), offset + float(y), BOX_HALF + LAYER_GAP * float(k)));
    }
}

// Boxes on a jittered grid inside a walled cube, flying at random; the ground is the floor.
void Swarm(std::vector<BodyPlan>& plans, int count, uint32_t seed) {
    const float h = 0.5f * SWARM_SIDE;
    // Walls are placed half a thickness outside the cube, so their inner faces lie exactly at -20
    // and 20. They extend one full thickness past the cube at each end (half length 21), which
    // closes the corners.
    const mVector3 side(WALL_HALF, h + 2 * WALL_HALF, h);
    AddStatic(plans, mVector3(-h - WALL_HALF, 0, h), side);
    AddStatic(plans, mVector3(h + WALL_HALF, 0, h), side);
    AddStatic(plans, mVector3(0, -h - WALL_HALF, h), mVector3(h + 2 * WALL_HALF, WALL_HALF, h));
    AddStatic(plans, mVector3(0, h + WALL_HALF, h), mVector3(h + 2 * WALL_HALF, WALL_HALF, h));
    AddStatic(plans, mVector3(0, 0, SWARM_SIDE + WALL_HALF),
              mVector3(h + 2 * WALL_HALF, h + 2 * WALL_HALF, WALL_HALF));
    // Finds the smallest cubic grid with room for all boxes: 2000 needs 13 cells a side, since
    // 12^3 = 1728 is too few and 13^3 = 2197 is enough.
    int cells = 1;
    while (cells * cells * cells < count) ++cells;
    const float spacing = SWARM_SIDE / float(cells);
    // Two neighbours can each move towards the other by the jitter, so limiting it to half of the
    // spacing beyond 1.2 keeps their centres at least 1.2 apart and the unit boxes clear at the
    // start. With 13 cells the spacing is about 3.08 and the jitter about 0.94; spacings of 1.2 or
    // less get none.
    const float jitter = spacing > 1.2f ? 0.5f * (spacing - 1.2f) : 0.0f;
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        // Fills the grid along x, then y, then z. With 13 cells, box 200 lands in cell (5, 2, 1).
        const int cx = i % cells, cy = (i / cells) % cells, cz = i / (cells * cells);
        mVector3 p(-h + spacing * (float(cx) + 0.5f), -h + spacing * (float(cy) + 0.5f),
                   spacing * (float(cz) + 0.5f));
        for (int a = 0; a < 3; ++a) p[a] += Uniform(rng, -jitter, jitter);
        mVector3 v;
        // Points outside the unit ball are drawn again, so directions do not favour the corners of
        // the cube. After scaling, no box starts faster than SWARM_SPEED.
        do {
            v = mVector3(Uniform(rng, -1, 1), Uniform(rng, -1, 1), Uniform(rng, -1, 1));
        } while (v.LengthSq() > 1.0f);
        v.Scale(SWARM_SPEED);
        AddBox(plans, p, v);
    }
}

}  // namespace

PhysicsScene::PhysicsScene(const PhysicsSceneOptions& options) {
    std::vector<BodyPlan> plans;
    // The ground is always plan 0, with its top face at z = 0. The scene's other bodies come after
    // it, and the stack relies on this when it changes plans[1].
    AddStatic(plans, mVector3(0, 0, -0.5f), mVector3(50, 50, 0.5f));
    m_bValid = true;
    if (options.scene == "drop") {
        AddBox(plans, mVector3(0, 0, 5));
    } else if (options.scene == "stack") {
        const int boxes = options.layers > 0 ? options.layers : 10;
        for (int i = 0; i < boxes; ++i) AddBox(plans, mVector3(0, 0, BOX_HALF + LAYER_GAP * float(i)));
        // Plan 1 is the lowest box of the stack, directly after the ground. A mass other than 1
        // makes ConfigFor create a separate config for it.
        plans[1].mass = options.bottomMass;
    } else if (options.scene == "pyramid") {
        Pyramid(plans, options.layers > 0 ? options.layers : 15);
    } else if (options.scene == "swarm") {
        Swarm(plans, options.count, options.seed);
    } else {
        m_bValid = false;
        return;
    }
    // Built only when the plan list is complete, because every capacity is derived from its size.
    m_impl = std::make_unique<Impl>(plans.size());
    // Has to come after Impl's constructor, which sets normal gravity, and before the starting
    // energy is taken, which depends on gravity.
    if (options.scene == "swarm") ePhysics::Get()->SetGravity(0.0f);
    m_impl->Build(plans, options.reverseStorage);
    m_bodies = m_impl->bodies;
    // Picks the highest simulated body as the top box. The strict comparison keeps the first one
    // when several share the greatest height.
    for (int i = 0; i < GetNumBodies(); ++i)
        if (m_bodies[size_t(i)]->HasFlags(RBSF_SIMULATED) &&
            (m_nTop < 0 || m_bodies[size_t(i)]->GetPosition().z > m_fTopStart)) {
            m_nTop = i;
            m_fTopStart = m_bodies[size_t(i)]->GetPosition().z;
        }
    for (const eRigidBodyState* body : m_bodies) {
        m_startX.push_back(body->GetPosition().x);
        m_startY.push_back(body->GetPosition().y);
    }
    // Taken last, once the bodies have their velocities and controllers, as the baseline for the
    // energy gain.
    m_fEnergyStart = GetEnergy();
}

// Defined here because the owning pointer can only delete Impl where its type is complete.
PhysicsScene::~PhysicsScene() = default;

void PhysicsScene::Frame() {
    ePhysics::Get()->Update(cTime(FRAME_TICKS));
    ++m_nFrames;
    // Keeps the largest excess over the starting energy seen after any frame, so a brief spike
    // stays in the figure even if the energy falls again.
    const double gain = GetEnergy() - m_fEnergyStart;
    if (gain > m_fEnergyGain) m_fEnergyGain = gain;
    const bool asleep = GetSleeping() == int(m_impl->controllers.size());
    // Holds the frame at which the present unbroken sleep of all boxes began. If all sleep at
    // frame 90, one wakes at 120 and all sleep again at 150, the result is 150; while any box is
    // awake it is -1.
    if (!asleep) m_nSleepFrame = -1;
    if (asleep && m_nSleepFrame < 0) m_nSleepFrame = m_nFrames;
}

// Horizontal distance from the start only; falling or settling does not count. A box moved by 3 mm
// in x and 4 mm in y has drifted 5 mm.
float PhysicsScene::Drift(int i) const {
    const mVector3& p = m_bodies[size_t(i)]->GetPosition();
    const float dx = p.x - m_startX[size_t(i)], dy = p.y - m_startY[size_t(i)];
    return std::sqrt(dx * dx + dy * dy);
}

float PhysicsScene::GetTopDrift() const { return m_nTop < 0 ? 0.0f : Drift(m_nTop); }

float PhysicsScene::GetMaxDrift() const {
    float largest = 0.0f;
    for (int i = 0; i < GetNumBodies(); ++i)
        if (m_bodies[size_t(i)]->HasFlags(RBSF_SIMULATED)) largest = std::max(largest, Drift(i));
    return largest;
}

int64_t PhysicsScene::GetDroppedRows() const {
    return ePhysics::Get() ? ePhysics::Get()->GetLastSolverTable().GetDroppedRows() : 0;
}

int PhysicsScene::GetRows() const {
    return ePhysics::Get() ? ePhysics::Get()->GetLastSolverTable().GetNumRows() : 0;
}

// Collides the shapes of each pair again at their present transforms, so the depth describes the
// state after the last step and not the contacts the solver worked with. Entries with no second
// body are skipped, and the result is never below 0.
float PhysicsScene::GetMaxDepth() const {
    float deepest = 0.0f;
    ForEachPair(ePhysics::Get()->GetBroadphase(), [&](eCollisionPair* pair) {
        if (!pair->pB) return;
        eCollisionResult result;
        if (!pair->pA->pShape->Collide(*pair->pB->pShape, 0, 0, pair->pA->transform, pair->pB->transform,
                                       result))
            return;
        for (int i = 0; i < result.GetNumContacts(); ++i)
            if (result.GetContact(i).fDepth > deepest) deepest = result.GetContact(i).fDepth;
    });
    return deepest;
}

double PhysicsScene::GetKinetic() const {
    double energy = 0.0;
    for (const eRigidBodyState* body : m_bodies) {
        if (!body->HasFlags(RBSF_SIMULATED)) continue;
        // The cast is valid because Build gives each simulated body a SceneController; static
        // bodies get none, so the flag test above must come first.
        const eSimulatedControllerConfig& config =
            *static_cast<SceneController*>(body->pController)->GetState(0).pConfig;
        const mVector3& w = body->vAngularVelocity;
        // Dividing by the inverse mass multiplies by the mass: a unit box at speed 5 has 0.5 * 25
        // / 1 = 12.5 J. The spin term goes axis by axis, and as a cube has equal inertia on all
        // axes, its orientation does not matter.
        energy += 0.5 * double(body->vLinearVelocity.LengthSq()) / double(config.m_fInverseMass);
        for (int a = 0; a < 3; ++a)
            energy += 0.5 * double(w[a]) * double(w[a]) / double(config.m_vInverseInertia[a]);
    }
    return energy;
}

double PhysicsScene::GetEnergy() const {
    double energy = GetKinetic();
    const double g = ePhysics::Get()->GetGravity();
    for (const eRigidBodyState* body : m_bodies)
        if (body->HasFlags(RBSF_SIMULATED))
            energy += g * double(body->GetPosition().z) *
                      double(static_cast<SceneController*>(body->pController)->GetState(0).pConfig->m_fMass);
    return energy;
}

// Positive when the top box has sunk: one dropped from z = 5 that rests on the ground with its
// centre at 0.5 gives 4.5 m.
float PhysicsScene::GetTopDrop() const {
    return m_nTop < 0 ? 0.0f : m_fTopStart - m_bodies[size_t(m_nTop)]->GetPosition().z;
}

int PhysicsScene::GetSleeping() const {
    int n = 0;
    for (const eRigidBodyState* body : m_bodies)
        if (body->HasFlags(RBSF_SIMULATED) && body->HasFlags(RBSF_SLEEPING)) ++n;
    return n;
}

// Hashes the exact bits of 18 floats per body, in plan order: position, three rotation rows,
// linear and angular velocity. Changing the order of bodies or fields changes the result for the
// same state.
uint64_t PhysicsScene::GetHash() const {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const eRigidBodyState* body : m_bodies) {
        // The stored order of a matrix: the position, then the rotation rows.
        const mMatrix4& t = body->transform;
        for (int row : {3, 0, 1, 2})
            for (int a = 0; a < 3; ++a) hash = Fnv1a(hash, t[row][a]);
        for (int a = 0; a < 3; ++a) hash = Fnv1a(hash, body->vLinearVelocity[a]);
        for (int a = 0; a < 3; ++a) hash = Fnv1a(hash, body->vAngularVelocity[a]);
    }
    return hash;
}

// Takes the distance from body 0's serial as the index, which relies on serials rising by one for
// each body in the order Build constructs them. A pair without a second body gives -1.
int PhysicsScene::IndexOf(const eRigidBodyState* body) const {
    return body ? int(body->GetSerial() - m_bodies[0]->GetSerial()) : -1;
}

void PhysicsScene::PrintBodies(FILE* out) const {
    for (int i = 0; i < GetNumBodies(); ++i) {
        const eRigidBodyState* b = m_bodies[size_t(i)];
        const mVector3& p = b->GetPosition();
        const mVector3& v = b->vLinearVelocity;
        std::fprintf(out, "body %d %.6f %.6f %.6f %.6f %.6f %.6f\n", i, p.x, p.y, p.z, v.x, v.y, v.z);
    }
}

// Writes the boxes as stored in the bodies, without recomputing them, and then the pairs of both
// rings by body index.
void PhysicsScene::Dump(FILE* out) const {
    for (int i = 0; i < GetNumBodies(); ++i) {
        const eRigidBodyState* b = m_bodies[size_t(i)];
        std::fprintf(out, "box %d %d %.6f %.6f %.6f %.6f %.6f %.6f\n", i, b->HasFlags(RBSF_SIMULATED) ? 1 : 0,
                     b->box.m_min.x, b->box.m_min.y, b->box.m_min.z, b->box.m_max.x, b->box.m_max.y,
                     b->box.m_max.z);
    }
    ForEachPair(ePhysics::Get()->GetBroadphase(), [&](eCollisionPair* pair) {
        std::fprintf(out, "pair %d %d\n", IndexOf(pair->pA), IndexOf(pair->pB));
    });
}

namespace {

// 1240 as "1,240".
std::string Grouped(long value) {
    std::string digits = std::to_string(value < 0 ? -value : value), text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come form whole groups of three: in 1240
        // that is before the 2. The test on i stops 100 from becoming ",100".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return value < 0 ? "-" + text : text;
}

}  // namespace

void PhysicsScene::PrintSummary(FILE* out) const {
    // Body 0 is the ground; the rest are the boxes.
    const int boxes = GetNumBodies() > 0 ? GetNumBodies() - 1 : 0;
    // There are 600 ticks in a second, so 600 frames at 30 frames a second print as 20.0 s.
    const double seconds = m_nFrames * FRAME_TICKS / 600.0;
    std::fprintf(out,
                 "%s boxes, %s asleep after %s frames (%.1f s), energy gain %.2f J, top box moved %.1f mm\n",
                 Grouped(boxes).c_str(), Grouped(GetSleeping()).c_str(), Grouped(m_nFrames).c_str(), seconds,
                 m_fEnergyGain, GetTopDrop() * 1000.0);
    std::fprintf(out, "bodies %d\n", GetNumBodies());
    std::fprintf(out, "frames %d\n", m_nFrames);
    std::fprintf(out, "pairs %d\n", ePhysics::Get()->GetBroadphase().GetNumPairs());
    std::fprintf(out, "rows %d\n", GetRows());
    std::fprintf(out, "max_depth %.6f m\n", GetMaxDepth());
    std::fprintf(out, "kinetic %.6f J\n", GetKinetic());
    std::fprintf(out, "energy_gain %.6f J\n", m_fEnergyGain);
    std::fprintf(out, "top_drop %.6f m\n", GetTopDrop());
    std::fprintf(out, "sleeping %d\n", GetSleeping());
    std::fprintf(out, "sleep_frame %d\n", m_nSleepFrame);
    std::fprintf(out, "top_drift %.6f m\n", GetTopDrift());
    std::fprintf(out, "drift_max %.6f m\n", GetMaxDrift());
    std::fprintf(out, "rows_dropped %" PRId64 "\n", GetDroppedRows());
    std::fprintf(out, "hash %016" PRIx64 "\n", GetHash());
}
