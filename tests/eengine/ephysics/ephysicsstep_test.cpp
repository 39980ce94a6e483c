// The physics world's frame step and the collision pairs it collides: substeps and the step stamp,
// the profiler scopes, queued external contacts, island sleeping, the refit of sleeping bodies, the
// rings' teardown, and each pair's narrow phase, events, rows and contact cache.
#include "eengine/ephysics/ephysics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/cnewobject.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ecollisionconstraint.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/esimulatedmotor.h"
#include "eengine/ephysics/esolvertable.h"
#include "eengine/ephysics/esphereshape.h"
#include "steptestworld.h"

namespace {

// A body's half size along each axis: HALF_EXTENT makes unit cubes. GROUND placed at z = -0.5 has
// its top at z = 0, so a cube centred at z = 0.49 rests 0.01 deep.
const mVector3 HALF_EXTENT(0.5f, 0.5f, 0.5f);
const mVector3 GROUND(10.0f, 10.0f, 0.5f);
constexpr int FRAME = 20;  // ticks: 2 substeps of 1/60 s

// Records how often the step applies it and with what step length, and otherwise does nothing.
class CountingMotor : public eSimulatedMotor {
public:
    void CopyFrom(const cBase*) override {}
    void Init(ePhysicsMotorConfig*, eSimulatedController*) override {}
    bool Apply(float h) override {
        ++calls;
        step = h;
        return true;
    }
    int calls = 0;
    float step = 0.0f;
};

// Adds up the time it is given, so a biped handed the whole frame in both substeps would show 40
// ticks instead of 20.
class CountingBiped : public eBipedController {
public:
    void PhysicsBipedUpdate(const cTime& dt, float gravity) override {
        ticks += dt.GetTicks();
        this->gravity = gravity;
    }
    void OnGeomRemoved(eGeom* geom) override { removed = geom; }
    int ticks = 0;
    float gravity = 0.0f;
    eGeom* removed = nullptr;
};

// Calls of the profiler group's own block in the running capture.
unsigned Calls(const char* name) {
    // Returns 0 both for an unknown group and for a group without a block of its own, so callers
    // need no special case for a scope that never ran.
    for (cProfileGroup* g = cProfileGroup::GetFirst(); g; g = g->GetNext())
        if (std::strcmp(g->GetName(), name) == 0) {
            cProfileBlock* block = g->FindBlock(nullptr);
            return block ? unsigned(block->GetRun().m_nCalls) : 0u;
        }
    return 0;
}

// The pair of the two bodies (either order).
eCollisionPair* PairOf(eRigidBodyState* a, eRigidBodyState* b) {
    // A pair hangs in the rings of both its bodies, so GetNextPair has to be asked through a to
    // stay in a's ring. The ring has no end: the walk stops when it is back at a's first pair.
    for (eCollisionPair* p = a->pFirstPair; p;) {
        if ((p->pA == a && p->pB == b) || (p->pA == b && p->pB == a)) return p;
        p = a->GetNextPair(p);
        if (p == a->pFirstPair) break;
    }
    return nullptr;
}

class PhysicsStep : public ::testing::Test, public StepTestWorld {
protected:
    // The stamp is static and would otherwise carry over into the next test.
    void TearDown() override { ePhysics::SetStepStamp(0); }
};

TEST_F(PhysicsStep, WithoutSimulatedWorkOnlyTheUpdateScopeRuns) {
    cProfiler::ResetCapture();
    cProfiler::StartCapture(
        10, [](uint32_t) {}, 0);
    cProfiler::NextFrame();
    // With no controller or motor linked, Update must leave this stamp alone. Once the box is
    // added, each of the two substeps advances it by one: 7 becomes 9.
    ePhysics::SetStepStamp(7);
    Physics().Update(cTime(FRAME));
    EXPECT_EQ(ePhysics::GetStepStamp(), 7);
    EXPECT_EQ(Calls("PhysicsUpdate"), 1u);
    EXPECT_EQ(Calls("SimulatedUpdate"), 0u);

    AddBox(mVector3(0, 0, 10));
    Physics().Update(cTime(FRAME));
    EXPECT_EQ(ePhysics::GetStepStamp(), 9);
    EXPECT_EQ(Calls("SimulatedUpdate"), 1u);
    // These scopes lie inside the substep loop, so they count 2 where SimulatedUpdate, entered
    // once a frame, counts 1.
    for (const char* scope :
         {"PhysicsUpdate_Collision", "PhysicsUpdate_ForcesVelocity", "PhysicsUpdate_CollisionResolve",
          "PhysicsUpdate_IntegratePosition", "PhysicsUpdate_SleepObjects"})
        EXPECT_EQ(Calls(scope), 2u) << scope;
    cProfiler::ResetCapture();
}

TEST_F(PhysicsStep, MotorsRunEverySubstepAndTheStampSkipsZero) {
    CountingMotor motor;
    // No box is added here: a linked motor alone is enough to make Update run its substeps.
    Physics().AddMotor(&motor);
    Physics().AddMotor(&motor);  // already linked: once in the ring
    ePhysics::SetStepStamp(65534);
    Physics().Update(cTime(FRAME));
    EXPECT_EQ(motor.calls, 2);
    EXPECT_NEAR(motor.step, 1.0f / 60.0f, 1e-7f);
    EXPECT_EQ(ePhysics::GetStepStamp(), 1);  // 65535, then 0 becomes 1
    // Removing an unlinked motor is accepted quietly, unlike RemoveBiped, which asserts.
    Physics().RemoveMotor(&motor);
    Physics().RemoveMotor(&motor);
    EXPECT_EQ(Physics().GetFirstMotor(), nullptr);
    Physics().Update(cTime(FRAME));
    EXPECT_EQ(motor.calls, 2);
}

TEST_F(PhysicsStep, BipedsMoveOnceAFrameAndForgetALeavingGeom) {
    CountingBiped a, b;
    Physics().AddBiped(&a);
    Physics().AddBiped(&b);
    {
        cLogCapture log;
        // The refused add must leave the ring as it was. If a were linked twice, it would be
        // updated twice and its tick count below would exceed one frame.
        Physics().AddBiped(&a);
        EXPECT_TRUE(log.Asserted("biped->m_pNext == NULL && biped->m_pPrev == NULL"));
    }
    Physics().SetGravity(3.5f);
    Physics().Update(cTime(FRAME));
    EXPECT_EQ(a.ticks, FRAME);
    EXPECT_EQ(b.ticks, FRAME);
    EXPECT_EQ(b.gravity, 3.5f);
    eGeom* geom = world.bodies.Add(mVector3(0, 0, 0), HALF_EXTENT, false)->pGeom;
    Physics().OnGeomRemoved(geom);
    EXPECT_EQ(a.removed, geom);
    Physics().RemoveBiped(&a);
    {
        cLogCapture log;
        Physics().RemoveBiped(&a);
        EXPECT_TRUE(log.Asserted("biped->m_pNext != NULL && biped->m_pPrev != NULL"));
    }
    EXPECT_EQ(Physics().GetFirstBiped(), &b);
    // The bipeds live on the stack, so both have to leave the ring before the test returns.
    Physics().RemoveBiped(&b);
}

// Queued contacts: one per point (1e-5 apart in every component is the same point), at most 64,
// rows in the first substep only, and a queue left over from after the bipeds is dropped.
TEST_F(PhysicsStep, ExternalContactsAreQueuedOnceAndConsumedByTheFirstSubstep) {
    eRigidBodyState* body = AddBox(mVector3(0, 0, 5));
    eRigidBodyState* other = AddStatic(mVector3(0, 0, -5), HALF_EXTENT);
    Physics().AddExternalContact(body, other, mVector3(0, 0, 0), mVector3(0, 0, 1));
    // Differs from the first point by 0.000009 in x and z, under the 1e-5 limit, so it is merged
    // with it and the count stays 1.
    Physics().AddExternalContact(body, other, mVector3(0.000009f, 0, -0.000009f), mVector3(0, 0, 1));
    EXPECT_EQ(Physics().GetNumPendingContacts(), 1);
    // With the point already queued these would make 71 contacts. The queue stops at 64 and the
    // last 7 are dropped.
    for (int i = 0; i < 70; ++i)
        Physics().AddExternalContact(body, other, mVector3(float(i), 1, 0), mVector3(0, 0, 1));
    EXPECT_EQ(Physics().GetNumPendingContacts(), ePhysics::MAX_PENDING_CONTACTS);

    // Update clears the queue first: none of these reach the table.
    Physics().SetSubsteps(1);
    // Ten ticks in one substep keep the step length at 1/60 s, the same as FRAME split in two.
    Physics().Update(cTime(10));
    EXPECT_EQ(Physics().GetLastSolverTable().GetNumRows(), 0);
    EXPECT_EQ(Physics().GetNumPendingContacts(), 0);
}

TEST_F(PhysicsStep, ABipedsContactMakesItsRowsInTheFirstSubstep) {
    // The boxes are far apart and cannot touch in this step, so the rows counted below come from
    // the queued contact alone.
    eRigidBodyState* body = AddBox(mVector3(0, 0, 5));
    eRigidBodyState* other = AddStatic(mVector3(0, 0, -5), HALF_EXTENT);
    // A biped queues during the update, after the queue was cleared.
    struct Queuer : eBipedController {
        void PhysicsBipedUpdate(const cTime&, float) override {
            // The same contact is queued twice to show that merging also works during the update:
            // two separate contacts would give more than the five rows expected below.
            for (int i = 0; i < 2; ++i)
                ePhysics::Get()->AddExternalContact(body, other, mVector3(0, 0, 0), mVector3(0, 0, 1));
        }
        eRigidBodyState* body = nullptr;
        eRigidBodyState* other = nullptr;
    } biped;
    biped.body = body;
    biped.other = other;
    Physics().AddBiped(&biped);
    Physics().SetSubsteps(1);
    Physics().Update(cTime(10));
    // Contact, penetration, torsional and two tangential rows, once.
    EXPECT_EQ(Physics().GetLastSolverTable().GetNumRows(), 5);
    // The broadphase has no reason to pair bodies this far apart, so the pair must have been made
    // for the contact, which it then keeps in its cache.
    eCollisionPair* pair = PairOf(body, other);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->nConstraints, 1);
    Physics().RemoveBiped(&biped);
}

// Islands: two touching boxes sleep together once both have rested 4 substeps; a box that only
// touches static geometry is an island of its own.
TEST_F(PhysicsStep, IslandsSleepAsAWholeWhenEveryMemberIsReady) {
    Physics().SetGravity(0.0f);
    Physics().SetSubsteps(1);
    AddStatic(mVector3(0, 0, -0.5f), GROUND);
    // Each cube sinks 0.001 into the ground, and a and b overlap by 0.001 along x, which makes
    // them one island. The third cube reaches neither of them.
    eRigidBodyState* a = AddBox(mVector3(0, 0, 0.499f));
    eRigidBodyState* b = AddBox(mVector3(0.999f, 0, 0.499f));
    eRigidBodyState* alone = AddBox(mVector3(5, 5, 0.499f));
    // The counter rises by one per rested substep and a body is ready at 4. Here a is ready from
    // the start, while b climbs from -2 and gets to 4 in frame 6, so a has to wait for it. The
    // lone box starts at 0 and sleeps in frame 4.
    State(a).nSleepCounter = 10;
    State(b).nSleepCounter = -2;
    for (int frame = 1; frame <= 6; ++frame) {
        Physics().Update(cTime(10));
        EXPECT_EQ(alone->HasFlags(RBSF_SLEEPING), frame >= 4) << frame;
        EXPECT_EQ(a->HasFlags(RBSF_SLEEPING), frame >= 6) << frame;
        EXPECT_EQ(b->HasFlags(RBSF_SLEEPING), frame >= 6) << frame;
    }
    // Sleeping bodies leave the active rings, so with the whole world asleep both the controller
    // ring and the active pair ring are empty.
    EXPECT_EQ(Physics().GetFirstController(), nullptr);
    EXPECT_EQ(Physics().GetBroadphase().GetFirstActivePair(), nullptr);
}

// A long chain is searched without recursion and sleeps as one island.
TEST(PhysicsStepChain, ALongChainSleepsAsOneIsland) {
    constexpr int COUNT = 3000;
    StepTestTable table(2);
    // Set before the world is created. The chain has 2999 touching pairs, and at four contacts
    // each pair needs 2 * 4 + 3 = 11 rows, or 32989 in all, which fits in the 48000 reserved here.
    ePhysics::SetSolverRowCapacity(COUNT * 16);
    {
        PhysicsTestWorld world(COUNT * 2, COUNT * 4, COUNT * 8);
        // The surface needs a property from a table, because a pair whose surfaces share no table
        // makes no contacts and the chain would fall apart into single boxes.
        world.bodies.Surface().SetProperty(table.AddProperty());
        world.bodies.Surface().SetCollisionMask(-1);
        TestSimulatedConfig config;
        SimulatedTestKit kit(world, COUNT * 1024);
        ePhysics::Get()->SetGravity(0.0f);
        ePhysics::Get()->SetSubsteps(1);
        for (int i = 0; i < COUNT; ++i) {
            // Neighbours overlap by 0.001. At the far end x is about 2996, where floats are about
            // 0.00024 apart, so rounding cannot open a gap between two boxes.
            TestSimulatedController* c = kit.Add(mVector3(0.999f * float(i), 0, 0), &config);
            // Only the middle box is not ready yet. If the search cut the chain into pieces, those
            // without the middle box would fall asleep in the first frame instead of waiting for
            // the fourth.
            c->GetState(0).nSleepCounter = i == COUNT / 2 ? 0 : 10;
            c->AddToPhysics(nullptr);
        }
        for (int frame = 1; frame <= 4; ++frame) {
            ePhysics::Get()->Update(cTime(10));
            int sleeping = 0;
            for (size_t i = 0; i < world.bodies.size(); ++i)
                sleeping += world.bodies[i]->HasFlags(RBSF_SLEEPING);
            EXPECT_EQ(sleeping, frame < 4 ? 0 : COUNT) << frame;
        }
    }
    // Restored once the inner scope has destroyed the world, so that later tests get the default
    // capacity again.
    ePhysics::SetSolverRowCapacity(eSolverTable::DEFAULT_CAPACITY);
}

TEST_F(PhysicsStep, OnlyTwoSleepingBodiesAreReducedEachFrame) {
    eRigidBodyState* sleepers[3];
    for (int i = 0; i < 3; ++i) {
        sleepers[i] = AddBox(mVector3(float(3 * i), 0, 10));
        // Falling asleep does not shrink the volume by itself: the flag is still clear below, and
        // a later Update has to set it.
        ePhysics::GetSimulatedState(sleepers[i])->GetController()->SetAsleep(true);
        EXPECT_FALSE(sleepers[i]->HasFlags(RBSF_REDUCEDVOLUME));
    }
    AddBox(mVector3(-10, 0, 10));  // keeps the step running
    Physics().Update(cTime(FRAME));
    // Which two are reduced first is left open. The limit shows in the count: 2 of 3 after one
    // frame and the last one after the next.
    int reduced = 0;
    for (eRigidBodyState* s : sleepers) reduced += s->HasFlags(RBSF_REDUCEDVOLUME);
    EXPECT_EQ(reduced, 2);
    Physics().Update(cTime(FRAME));
    for (eRigidBodyState* s : sleepers) EXPECT_TRUE(s->HasFlags(RBSF_REDUCEDVOLUME));
}

TEST_F(PhysicsStep, ALeavingGeomTakesItsStaticPairs) {
    eRigidBodyState* body = AddBox(mVector3(0, 0, 0));
    // Gives one surface for every index, so both static pairs below get a usable surface.
    struct LevelGeom : PhysicsTestGeom {
        eSurface* surface = nullptr;
        eSurface* GetSurface(uint32_t) const override { return surface; }
    } level;
    level.surface = &world.bodies.Surface();
    eBoxShape wall;
    eBroadphase& bp = Physics().GetBroadphase();
    // The last argument is part of a static pair's identity: the same body, geom and shape with 0
    // and 1 stand for two pairs, and removing the geom must take both.
    ASSERT_NE(bp.FindOrAddStaticPair(body, &level, &wall, 0), nullptr);
    ASSERT_NE(bp.FindOrAddStaticPair(body, &level, &wall, 1), nullptr);
    Physics().OnGeomRemoved(&level);
    EXPECT_EQ(bp.GetNumPairs(), 0);
}

// A box resting 0.01 deep on a flat heightmap tile, through its static pair, gets the four cached
// contacts and the step that a box on a box ground gets, and its contacts take the tile's surface.
TEST_F(PhysicsStep, ABoxRestsOnAHeightmapTileAsOnABoxGround) {
    // The hooks are lambdas without captures, so they can reach the surface only through a static.
    static eSurface* s_tileSurface = nullptr;
    // Assigned apart from the declaration, which initialises only once. A repeated run in the same
    // process would otherwise keep the surface of a destroyed world.
    s_tileSurface = &world.bodies.Surface();
    eHeightmapShape::SetTemplateHooks(
        {[](cHandle, eHeightmapShape::Grid& grid) {
             grid = {1, 4.0f};
             return true;
         },
         [](cHandle, uint32_t tile) { return tile == 0 ? s_tileSurface : nullptr; }});
    cStaticMemPool pool("HeightmapStepTest", 0x10000, 0);
    eHeightmapShape& map = *static_cast<eHeightmapShape*>(cNewObject<eHeightmapShape>(&pool, nullptr));
    map.SetTemplate(cHandle(1));
    // All heights are zero, so the map lies at z = 0, level with the top of the ground box.
    map.GetHeights().SetSize(25, 0.0f);
    PhysicsTestGeom level;
    eRigidBodyState* ground = AddStatic(mVector3(20, 0, -0.5f), GROUND);
    eRigidBodyState* onGround = AddBox(mVector3(20, 1, 0.49f));
    // The ground box spans x from 10 to 30 and this cube ends at 7.5, so the heightmap alone can
    // hold it up.
    eRigidBodyState* onMap = AddBox(mVector3(7, 1, 0.49f));
    // The static pair is added by hand, with index 0 because that is the only tile for which the
    // hook returns a surface.
    eCollisionPair* pair = Physics().GetBroadphase().FindOrAddStaticPair(onMap, &level, &map, 0);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetSurfaceB(), s_tileSurface);
    // The test world has no rooms, so both boxes stop and sleep after their first step.
    Physics().Update(cTime(FRAME));
    ASSERT_NE(PairOf(onGround, ground), nullptr);
    EXPECT_EQ(pair->nConstraints, 4);
    EXPECT_EQ(pair->nConstraints, PairOf(onGround, ground)->nConstraints);
    EXPECT_NEAR(onMap->transform.m_pos.z, onGround->transform.m_pos.z, 1e-5f);
    EXPECT_EQ(onMap->HasFlags(RBSF_SLEEPING), onGround->HasFlags(RBSF_SLEEPING));
    // The contacts must push straight up: a tilted normal from the tile would move the box
    // sideways.
    EXPECT_NEAR(onMap->transform.m_pos.x, 7.0f, 1e-4f);
    // The order matters: the pair refers to the level geom and the map, so it goes first, then the
    // hooks, then the map, while its pool still exists.
    Physics().OnGeomRemoved(&level);
    eHeightmapShape::SetTemplateHooks({});
    delete &map;
}

// Cached contacts go back to the pool when the save-game order is made and when a pair goes.
TEST_F(PhysicsStep, CanonicalizeAndPairRemovalReturnTheCachedContacts) {
    // Contact records come from one shared pool, so the test compares against the count at its
    // start rather than a fixed number.
    const int free = eCollisionConstraint::GetNumFree();
    AddStatic(mVector3(0, 0, -0.5f), GROUND);
    eRigidBodyState* a = AddBox(mVector3(0, 0, 0.49f));
    AddBox(mVector3(3, 0, 0.49f));
    Physics().Update(cTime(FRAME));
    // Two boxes with four contacts each hold 8 records. They stand 3 apart and do not touch each
    // other.
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), free - 8);
    // The pairs themselves survive and only their caches are emptied, so the next Update fills
    // them with 8 records again.
    Physics().GetBroadphase().Canonicalize();
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), free);
    for (eCollisionPair* p = Physics().GetBroadphase().GetFirstActivePair(); p;) {
        EXPECT_EQ(p->nConstraints, 0);
        p = p->pNext == Physics().GetBroadphase().GetFirstActivePair() ? nullptr : p->pNext;
    }
    Physics().Update(cTime(FRAME));
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), free - 8);
    // Gives back only the four records of this body's pair with the ground. The other box keeps
    // its four.
    Physics().GetBroadphase().RemoveBody(a);
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), free - 4);
}

// A world destroyed with a controller still awake reports it and leaves no link into its rings.
TEST(PhysicsStepTeardown, DestroyUnlinksControllersLeftInTheRings) {
    StepTestTable table(3);
    PhysicsTestWorld world;
    TestSimulatedConfig config;
    SimulatedTestKit kit(world);
    TestSimulatedController* awake = kit.Add(mVector3(0, 0, 0), &config);
    TestSimulatedController* asleep = kit.Add(mVector3(5, 0, 0), &config);
    awake->AddToPhysics(nullptr);
    asleep->AddToPhysics(nullptr);
    asleep->SetAsleep(true);
    CountingMotor motor;
    ePhysics::Get()->AddMotor(&motor);
    // The pairs are removed beforehand, so that the controllers and the motor are what Destroy
    // still finds linked.
    for (size_t i = 0; i < world.bodies.size(); ++i)
        ePhysics::Get()->GetBroadphase().RemoveBody(world.bodies[i]);
    cLogCapture log;
    ePhysics::Destroy();
    EXPECT_TRUE(log.Asserted("m_pFirstController == NULL"));
    // The controllers outlive the physics object, so a link left in either of them would point
    // into a ring that no longer exists. The sleeping one is checked as well.
    for (eSimulatedController* c :
         {static_cast<eSimulatedController*>(awake), static_cast<eSimulatedController*>(asleep)}) {
        EXPECT_EQ(c->m_pNext, nullptr);
        EXPECT_EQ(c->m_pPrev, nullptr);
    }
    EXPECT_EQ(motor.m_pNext, nullptr);
}

// Pairs collided directly into a table of their own.
class CollisionPairStep : public PhysicsStep {
protected:
    // Declared before the table, which is built on it: members are destroyed in reverse order, so
    // the pool outlives the table.
    cStaticMemPool pool{"CollisionPairStep", 0x20000, 0};
    eSolverTable table{256, &pool};
};

TEST_F(CollisionPairStep, CollideMakesRowsOncePerStampAndCarriesImpulses) {
    eRigidBodyState* ground = AddStatic(mVector3(0, 0, -0.5f), GROUND);
    eRigidBodyState* box = AddBox(mVector3(0, 0, 0.49f));
    // The pair exists as soon as the second body is added, with no Update needed.
    eCollisionPair* pair = PairOf(ground, box);
    ASSERT_NE(pair, nullptr);
    EXPECT_FALSE(pair->IsSeparated());
    ASSERT_TRUE(pair->Collide(5, &table));
    const int contacts = pair->nConstraints;
    EXPECT_EQ(contacts, 4);
    // A normal and a penetration row per contact, no rolling row for a box, three friction rows.
    EXPECT_EQ(table.GetNumRows(), 2 * contacts + 3);
    // The stamp tells the pair that it was already collided in this substep, so a second call with
    // 5 returns false and adds nothing.
    EXPECT_FALSE(pair->Collide(5, &table));
    EXPECT_EQ(table.GetNumRows(), 2 * contacts + 3);

    // The same contacts next substep start from the stored impulses.
    int i = 0;
    // The values 0.25, 1.25, 2.25 and 3.25 all differ, so a contact matched to the wrong record
    // would show. Floats hold them exactly, which allows the exact comparison below.
    for (eCollisionConstraint* c = pair->pFirstConstraint; c; c = c->pNext) c->fImpulse = 0.25f + float(i++);
    table.Clear();
    ASSERT_TRUE(pair->Collide(6, &table));
    i = 0;
    for (eCollisionConstraint* c = pair->pFirstConstraint; c; c = c->pNext)
        EXPECT_EQ(c->fImpulse, 0.25f + float(i++));
    // The contact rows come first in the table, one per contact in list order, and each starts
    // from its contact's stored impulse.
    for (int r = 0; r < contacts; ++r) EXPECT_EQ(*table.GetRow(r).pImpulse, 0.25f + float(r));
}

TEST_F(CollisionPairStep, ASeparatedPairIsSkippedUntilItsProjectionsOverlap) {
    eRigidBodyState* a = AddBox(mVector3(0, 0, 0));
    // The faces are 0.15 apart, close enough for the broadphase to keep a pair but too far for a
    // contact.
    eRigidBodyState* b = AddBox(mVector3(1.15f, 0, 0));
    eCollisionPair* pair = PairOf(a, b);
    ASSERT_NE(pair, nullptr);
    EXPECT_FALSE(pair->Collide(1, &table));
    EXPECT_TRUE(pair->nFlags & eCollisionPair::CPF_SEPARATED);
    EXPECT_TRUE(pair->IsSeparated());
    EXPECT_EQ(pair->nConstraints, 0);
    // An overlap of 0.05. IsSeparated looks at the current transforms, so it changes at once,
    // without a Collide in between.
    b->transform.m_pos = mVector3(0.95f, 0, 0);
    EXPECT_FALSE(pair->IsSeparated());
    EXPECT_TRUE(pair->Collide(2, &table));
    EXPECT_FALSE(pair->nFlags & eCollisionPair::CPF_SEPARATED);
}

TEST_F(CollisionPairStep, OnlyASpinningRoundShapeGetsARollingRow) {
    eRigidBodyState* ground = AddStatic(mVector3(0, 0, -0.5f), GROUND);
    eRigidBodyState* ball = AddBox(mVector3(0, 0, 0.49f));
    eSphereShape sphere;
    sphere.SetRadius(0.5f);
    // The sphere reaches as low as the cube did, so the ball is still 0.01 deep, but it touches at
    // a single point.
    ball->SetShape(&sphere);
    eCollisionPair* pair = PairOf(ground, ball);
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(pair->Collide(1, &table));
    EXPECT_EQ(table.GetNumRows(), 1 + 1 + 3);  // a resting ball: no spin axis
    ball->vAngularVelocity = mVector3(2, 0, 0);
    table.Clear();
    ASSERT_TRUE(pair->Collide(2, &table));
    ASSERT_EQ(table.GetNumRows(), 1 + 1 + 1 + 3);
    // With one contact the order is contact row, penetration row, rolling row, then the three
    // friction rows, so the rolling row has index 2.
    const eSolverRow& rolling = table.GetRow(2);
    // The axis follows the spin about x. Its sign is left open, hence the absolute value.
    EXPECT_NEAR(mAbs(rolling.vAxis.x), 1.0f, 1e-5f);
    EXPECT_EQ(rolling.pImpulse, &pair->fFrictionImpulse[3]);
}

TEST_F(CollisionPairStep, ATriggerPairReportsWithoutRows) {
    eRigidBodyState* ground = AddStatic(mVector3(0, 0, -0.5f), GROUND);
    PhysicsTestSurface trigger;
    trigger.SetCollisionMask(-1);
    trigger.SetFlags(eSurface::SF_TRIGGER);
    // Shares the default surface's property, so that both surfaces belong to the same table.
    trigger.SetProperty(world.bodies.Surface().GetProperty());
    trigger.SetGUID(cGUID(0x54524700, 1));
    cManager::Add(&trigger);
    ground->hSurface = &trigger;
    eRigidBodyState* box = AddBox(mVector3(0, 0, 0.49f));
    box->SetFlags(RBSF_TRIGGERCONTACTS | RBSF_REPORTCOLLISIONS, 0);
    box->vLinearVelocity = mVector3(0, 0, -2);
    ASSERT_EQ(PairOf(ground, box), nullptr);  // made before the flags: the filter refused it
    // Asks the filter again now that the box has its trigger flag. The pair is made this time, but
    // marked as one without a response.
    eCollisionPair* pair = Physics().GetBroadphase().FindOrAddPair(ground, box);
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->nFlags & eCollisionPair::CPF_NORESPONSE);
    // False means that no rows were made, not that nothing touched: the report below is still
    // delivered to the box's controller.
    EXPECT_FALSE(pair->Collide(1, &table));
    EXPECT_EQ(table.GetNumRows(), 0);
    eSimulatedController* c = State(box).GetController();
    ASSERT_EQ(c->GetNumCollisionReports(), 1);
    const eCollisionReport& report = c->GetCollisionReport(0);
    EXPECT_NEAR(report.vNormal.z, -1.0f, 1e-5f);  // B's side: the normal from the ground, negated
    // The box moves straight along the normal, so its full speed of 2 counts and the directness is
    // 1.
    EXPECT_NEAR(report.fSpeed, 2.0f, 1e-5f);
    EXPECT_NEAR(report.fDirectness, 1.0f, 1e-5f);
    EXPECT_EQ(report.hOther.Get(), &trigger);
    EXPECT_NEAR(report.vPoint.z, 0.0f, 0.02f);
}

TEST_F(CollisionPairStep, SurfacesOfDifferentTablesNeverCollide) {
    StepTestTable other(4);
    PhysicsTestSurface foreign;
    foreign.SetName("foreign");
    foreign.SetCollisionMask(-1);
    foreign.SetProperty(other.AddProperty());
    eRigidBodyState* ground = AddStatic(mVector3(0, 0, -0.5f), GROUND);
    eRigidBodyState* box = AddBox(mVector3(0, 0, 0.49f));
    // Swapped after the pair was made, so it is Collide that has to notice the mismatch.
    box->hSurface = &foreign;
    eCollisionPair* pair = PairOf(ground, box);
    ASSERT_NE(pair, nullptr);
    cLogCapture log;
    EXPECT_FALSE(pair->Collide(1, &table));
    EXPECT_EQ(table.GetNumRows(), 0);
    EXPECT_TRUE(
        log.Contains("Surfaces [default] and [foreign] do not use the same physical properties table! No "
                     "collisions will occur."));
    EXPECT_EQ(GetSurfaceProperty(nullptr, &foreign), nullptr);
    EXPECT_TRUE(log.Contains("Surfaces [<none>] and [foreign]"));
    EXPECT_NE(GetSurfaceProperty(&world.bodies.Surface(), &world.bodies.Surface()), nullptr);
}

TEST_F(CollisionPairStep, ContactsKeepTheirRowsWhenTheConstraintPoolIsEmpty) {
    eRigidBodyState* ground = AddStatic(mVector3(0, 0, -0.5f), GROUND);
    eRigidBodyState* box = AddBox(mVector3(0, 0, 0.49f));
    eCollisionPair* pair = PairOf(ground, box);
    ASSERT_NE(pair, nullptr);
    // Keep all but two records.
    eCollisionFeatureKey key;
    key.Clear();
    // Held so that they can be returned at the end: the pool is shared, and later tests would run
    // short without them.
    std::vector<eCollisionConstraint*> held;
    while (eCollisionConstraint::GetNumFree() > 2) held.push_back(eCollisionConstraint::Alloc(key));
    cLogCapture log;
    ASSERT_TRUE(pair->Collide(1, &table));
    EXPECT_TRUE(log.Contains("Out of collision constraints."));
    EXPECT_EQ(pair->nConstraints, 2);
    // All four contacts still act on the bodies: four contact rows, four penetration rows and
    // three friction rows. Only two of them have a record to carry their impulse into the next
    // substep.
    EXPECT_EQ(table.GetNumRows(), 4 + 4 + 3);
    for (eCollisionConstraint* c : held) eCollisionConstraint::Free(c);
}

TEST_F(CollisionPairStep, AnExternalContactAddsOneCachedContact) {
    eRigidBodyState* body = AddBox(mVector3(0, 0, 5));
    eRigidBodyState* other = AddStatic(mVector3(0, 0, -5), HALF_EXTENT);
    eCollisionPair* pair = Physics().GetBroadphase().FindOrAddPair(body, other);
    ASSERT_NE(pair, nullptr);
    // The point and normal are taken as given, although neither box reaches the origin.
    ASSERT_TRUE(pair->AddExternalContact(mVector3(0, 0, 0), mVector3(0, 0, 1), &table));
    EXPECT_EQ(table.GetNumRows(), 5);
    EXPECT_EQ(pair->nConstraints, 1);
    EXPECT_EQ(table.GetRow(1).fTarget, 0.0f);  // depth 0 asks for no correction
    EXPECT_EQ(table.GetRow(1).nKind, eSolverRow::KIND_PENETRATION);
}

}  // namespace
