// The rigid body controller: the physics controller its hooks select, the network state of the
// bodies (presence, exact full passes, quantised partial ones, sleep, values refused) and the
// surface events of the step's collisions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ccore/cbitstream.h"
#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodelpartskit.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/physicstestworld.h"
#include "eengine/ephysics/steptestworld.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcrigidbodycontroller.h"
#include "gcgamecore/gcentity/gcrigidbodycontrollertemplate.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "roombuilder.h"

namespace {

// The rotation stays identity, so a body's position can be compared directly with the point a test
// asked for.
mMatrix4 RigidAt(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// Filled by the probe callback while the surface event runs: [0] is compared with the report's
// speed, [1] with its directness. It is static because a lambda without captures cannot reach the
// fixture's members.
float s_afRigidParams[2] = {};

// Models of one box collider of half extent 0.5 with a rigid-body controller that reports its
// collisions, standing in a room over a floor body whose top is z = 0 and whose surface is a game
// surface.
class RigidBodyTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The game's configuration holds the engine's: physics starts after it.
        ePhysics::Create();
        // Held by pointer rather than as a plain member, so the bodies can be made after
        // ePhysics::Create and released in TearDown before ePhysics::Destroy.
        m_pBodies = std::make_unique<PhysicsTestBodies>();
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddCollider(m_kit.Box(mVector3(0.5f, 0.5f, 0.5f)), 0, "Base", mMatrix4::Identity());
        builder.SetMaterials(1, 2.0f);
        m_pModelTemplate = m_kit.Template(m_kit.Mesh(builder),
                                          {m_kit.Skin({m_kit.MaterialSet({m_kit.Material("m", 1)})}, {})});
        auto* rigid = static_cast<eRigidBodyControllerTemplate*>(
            cNewObject<eRigidBodyControllerTemplate>(m_kit.Pool(), m_pModelTemplate));
        auto* config = static_cast<eRigidBodyControllerConfig*>(
            cNewObject<eRigidBodyControllerConfig>(m_kit.Pool(), rigid));
        config->SetConfigName("Base");
        config->m_fMass = 1.0f;
        config->m_nFlags = 0x1;
        rigid->config.Add(config);
        // The controller template joins the list before Initialize, so the model template is
        // initialised with its controller already in place.
        m_pModelTemplate->m_controllers.Add(rigid);
        m_pModelTemplate->Initialize(m_kit.Pool(), true);
        m_rooms.AddBox(mBox(mVector3(-50, -50, -50), mVector3(50, 50, 50)));
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        const eSurfacePropertyRef property = m_table.AddProperty();
        m_pSurface = m_kit.New<gcSurface>();
        // The crates' surface and the floor's share one property, and the mask -1 has all bits
        // set, so the masks do not keep the pair apart.
        for (eSurface* surface :
             {static_cast<eSurface*>(&m_pBodies->Surface()), static_cast<eSurface*>(m_pSurface)}) {
            surface->SetProperty(property);
            surface->SetCollisionMask(-1);
        }
        // Centre z -0.5 plus half height 0.5 puts the top face at exactly 0, the height the
        // collision test's overlap is measured from.
        m_pFloor = m_pBodies->Add(mVector3(0, 0, -0.5f), mVector3(10, 10, 0.5f), false);
        m_pFloor->SetFlags(RBSF_INWORLD, 0);
        // The floor belongs to no entity, so it enters the broadphase by hand here and TearDown
        // has to take it out again.
        ePhysics::Get()->GetBroadphase().AddBody(m_pFloor);
        m_pFloor->hSurface = m_pSurface;
        Probe(m_pSurface->GetEvent(gcSurface::EVENT_TOUCHEDRIGIDBODY), 'R');
        // The parameters are copied while the event's frame is current, as the test reads them
        // after the event has returned. Each run overwrites the values of the one before, and a
        // run without a frame leaves them alone.
        tDoProbe::s_pOnRun = [] {
            if (const gcScriptFrame* frame = gcScriptContext::GetFrame()) {
                s_afRigidParams[0] = frame->fParams[0];
                s_afRigidParams[1] = frame->fParams[1];
            }
        };
    }
    // Takes things down roughly in the reverse of SetUp. The static callback goes first so that it
    // cannot fire into a later test; the models leave the world while the world still exists; the
    // bodies are released before the physics that they were made under.
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        for (gcEntity* entity : m_entities) {
            cLogCapture quiet;
            entity->Activate(false);
            eDynamicModel& model = entity->GetModel();
            model.SetActiveController(nullptr);
            model.SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
            if (model.GetWorld()) model.ClearWorld();
        }
        ControllerTest::TearDown();
        m_rooms.RemoveFromWorld();
        // A body without a tree node is not in the broadphase and must not be removed from it.
        if (m_pFloor->pTreeNode) ePhysics::Get()->GetBroadphase().RemoveBody(m_pFloor);
        m_pBodies.reset();
        ePhysics::Destroy();
    }
    // An active entity of a rigid body template whose model (the box, when asked) stands at the
    // point; its body woken.
    gcEntity* Box(const mVector3& at, bool withBody = true) {
        auto* entityTemplate = MakeObject<gcEntityTemplate>("Crate");
        entityTemplate->m_ControllerTemplates.Add(New<gcRigidBodyControllerTemplate>(entityTemplate));
        gcEntity* entity = MakeEntity(entityTemplate, "Crate");
        eDynamicModel& model = entity->GetModel();
        // Without the template the model has no physics controller to select, which gives the bare
        // entity of the one-bit test.
        if (withBody) model.SetTemplate(m_pModelTemplate->GetHandle(), true);
        model.SetLocalToWorld(RigidAt(at.x, at.y, at.z));
        model.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        model.SetWorld(&m_world);
        // Transform, flags and world are set and the geometry pass is run before Activate, so the
        // hooks meet a model that is already placed.
        eGeom::UpdateAll();
        {
            cLogCapture quiet;
            entity->Activate(true);
        }
        // Null for an entity made without a body, in which case the body setup is skipped.
        if (auto* simulated = Controller(entity)->GetSimulatedController()) {
            eRigidBodyState& body = *simulated->GetState(0).pBody;
            body.hSurface = &m_pBodies->Surface();
            // The first argument lists flags to set, the second flags to clear. The body is put
            // into the world and stops following the model, so that its own transform and
            // velocities are what the tests observe.
            body.SetFlags(RBSF_INWORLD, RBSF_FOLLOWSMODEL);
            body.SetTransform(RigidAt(at.x, at.y, at.z), true);
            simulated->GetState(0).Wake();
        }
        return entity;
    }
    // The cast is unchecked. It holds for entities made by Box, whose template lists a single
    // controller of this class.
    static gcRigidBodyController* Controller(gcEntity* entity) {
        return static_cast<gcRigidBodyController*>(entity->GetPrimaryController());
    }
    // Needs an entity made with a body: the simulated controller is dereferenced without a null
    // test.
    static eRigidBodyState& Body(gcEntity* entity) {
        return *Controller(entity)->GetSimulatedController()->GetState(0).pBody;
    }
    // The writer's state into the reader; the bits written, which the reader must have read.
    static int Pass(gcEntity* from, gcEntity* to, bool full) {
        uint8_t buffer[512] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        Controller(from)->WriteNetState(writer, full);
        writer.GetNumBytes();
        cBitStreamReader reader(buffer, sizeof(buffer));
        // Both sides get the same flag, because the full and the partial form carry the values at
        // different precision.
        Controller(to)->ReadNetState(reader, full);
        EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
        return static_cast<int>(writer.GetOffset());
    }

    StepTestTable m_table{0x52424332};
    std::unique_ptr<PhysicsTestBodies> m_pBodies;
    DynamicModelKit m_kit;
    eWorld m_world;
    // Built from the kit's pool, so it must stay declared after m_kit.
    cRoomBuilder m_rooms{*m_kit.Pool()};
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
    gcSurface* m_pSurface = nullptr;
    eRigidBodyState* m_pFloor = nullptr;
};

TEST_F(RigidBodyTest, TheHooksSelectTheRigidBodyControllerOnlyWhileActiveAndPrimary) {
    gcEntity* crate = Box(mVector3(0, 0, 3));
    EXPECT_NE(Controller(crate)->GetSimulatedController(), nullptr);
    {
        cLogCapture quiet;
        crate->Activate(false);
    }
    EXPECT_EQ(crate->GetModel().GetPhysicsController(), nullptr);
    // Calling the hook by hand on an inactive entity selects nothing: being primary is not enough
    // without being active.
    Controller(crate)->OnBecomePrimary();
    EXPECT_EQ(crate->GetModel().GetPhysicsController(), nullptr);
}

TEST_F(RigidBodyTest, AModelWithoutASimulatedControllerWritesOneFalseBit) {
    gcEntity* bare = Box(mVector3(0, 0, 3), false);
    gcEntity* crate = Box(mVector3(4, 0, 3));
    const mVector3 before = Body(crate).GetPosition();
    // Even a full pass shrinks to the presence bit, and a reader that does have a body leaves it
    // where it stands.
    EXPECT_EQ(Pass(bare, crate, true), 1);
    EXPECT_EQ(Body(crate).GetPosition(), before);
}

// A full pass carries raw floats; a partial one positions to 1/2048, velocities to 1/1024. A
// sleeping body stays asleep on the reader.
TEST_F(RigidBodyTest, FullPassesAreExactPartialOnesQuantiseAndSleepCarriesOver) {
    gcEntity* from = Box(mVector3(1.2345f, -2.71828f, 3.14159f));
    gcEntity* to = Box(mVector3(-5, 5, 2));
    eRigidBodyState& source = Body(from);
    source.vLinearVelocity = mVector3(0.1234567f, -1.7654321f, 2.5f);
    source.vAngularVelocity = mVector3(0.3333333f, 0.0f, -0.6666667f);
    // The full passes come first and leave exact values in the reader, so the partial passes have
    // to overwrite them. The sleeping flag likewise goes true, then false again at the first
    // partial pass, which checks that sleep is also cleared.
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        for (bool sleeping : {false, true}) {
            source.SetFlags(sleeping ? RBSF_SLEEPING : 0, sleeping ? 0 : RBSF_SLEEPING);
            Pass(from, to, full);
            eRigidBodyState& read = Body(to);
            // Half a step is the largest error of rounding to the nearest. Cutting off would fail:
            // z = 3.14159 is 6433.98 steps of 1/2048, and 6433 would be almost a whole step away.
            const float position = full ? 0.0f : 0.5f / 2048.0f;
            const float velocity = full ? 0.0f : 0.5f / 1024.0f;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(read.GetPosition()[i], source.GetPosition()[i], position) << i;
                EXPECT_NEAR(read.vLinearVelocity[i], source.vLinearVelocity[i], velocity) << i;
                EXPECT_NEAR(read.vAngularVelocity[i], source.vAngularVelocity[i], velocity) << i;
            }
            if (full) {
                EXPECT_EQ(read.GetPosition(), source.GetPosition());
                EXPECT_EQ(read.vLinearVelocity, source.vLinearVelocity);
            } else {
                // 0.1234567 is 126.42 steps of 1/1024 and arrives as 126 / 1024 = 0.123047. The
                // difference proves that the partial pass wrote the value, since the exact one
                // left by the full pass would satisfy the tolerance above.
                EXPECT_NE(read.vLinearVelocity.x, source.vLinearVelocity.x);
            }
            EXPECT_EQ(read.HasFlags(RBSF_SLEEPING), sleeping);
        }
    }
}

TEST_F(RigidBodyTest, NonFiniteFullPassValuesLeaveTheBodyAsItWas) {
    gcEntity* from = Box(mVector3(1, 1, 3));
    gcEntity* to = Box(mVector3(-5, 5, 2));
    Body(from).vLinearVelocity = mVector3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    const mVector3 before = Body(to).GetPosition();
    Pass(from, to, true);
    // The sender's position is finite and different, so an unchanged position shows that one bad
    // velocity refuses the whole pass, not just its own field.
    EXPECT_EQ(Body(to).GetPosition(), before);
    EXPECT_TRUE(std::isfinite(Body(to).vLinearVelocity.x));
}

// A crate dropped onto the floor: its report raises the floor's event with the speed and the
// directness.
TEST_F(RigidBodyTest, CollisionsRaiseTheTouchedSurfacesEventWithTheirMagnitudes) {
    // With a half extent of 0.5 the underside starts at 0.45 - 0.5 = -0.05, already inside the
    // floor, so a single step is enough for a contact.
    gcEntity* crate = Box(mVector3(0, 0, 0.45f));
    Body(crate).vLinearVelocity = mVector3(0, 0, -2);
    ClearRuns();
    s_afRigidParams[0] = s_afRigidParams[1] = 0.0f;
    ePhysics::Get()->Update(cTime(20));
    eSimulatedController* simulated = Controller(crate)->GetSimulatedController();
    ASSERT_GT(simulated->GetNumCollisionReports(), 0);
    // A copy, taken before PostPhysicsMove, so the comparison does not depend on what that call
    // does with the reports.
    const eCollisionReport report = simulated->GetCollisionReport(0);
    Controller(crate)->PostPhysicsMove(cTime(20));
    // Only the first letter is compared, so the number of times the event ran is left open.
    EXPECT_EQ(Runs().substr(0, 1), "R");
    EXPECT_EQ(s_afRigidParams[0], report.fSpeed);
    EXPECT_EQ(s_afRigidParams[1], report.fDirectness);
    // Without this the speed comparison could also pass on two zeros, the value the parameters
    // were reset to.
    EXPECT_GT(report.fSpeed, 0.0f);
}

// The configuration's flag 1 drives the simulated controller's switch; without flags 0x10 and 0x20
// the body keeps the simulation's velocity, with 0x10 it takes the animation's root motion (none
// here: the body is brought to rest).
TEST_F(RigidBodyTest, TheConfigurationDecidesWhetherTheAnimationPushesTheBody) {
    struct Case {
        int32_t flags;
        bool driven;
        float vx;
    };
    const Case cases[] = {{0x0, false, 1.0f}, {0x1, true, 1.0f}, {0x10, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        gcEntity* crate = Box(mVector3(0, 0, 3));
        gcRigidBodyController* controller = Controller(crate);
        controller->PlayAnimation(MakeConfig(MakeAnimation(600, true), c.flags), cTime(), false);
        // Set after PlayAnimation and just before Move, with no physics step in between, so any
        // change of the velocity comes from Move.
        Body(crate).vLinearVelocity = mVector3(1, 0, 0);
        controller->Move(cTime(20));
        EXPECT_EQ(controller->GetSimulatedController()->m_bAnimationDriven, c.driven);
        EXPECT_NEAR(Body(crate).vLinearVelocity.x, c.vx, 1e-4f);
        EXPECT_TRUE(std::isfinite(Body(crate).vAngularVelocity.x));
    }
}

}  // namespace
