// The rigid-body controller on a dynamic model: the mass properties its template takes from the
// mesh, the body it hands to the simulation with the config's flags, the model transform, and the
// body through the step: reports, trigger touches, sleeping, constraints and the motor ring.
#include "eengine/ephysics/erigidbodycontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "dynamicmodelpartskit.h"
#include "eengine/ephysics/ebodyworldconstraintconfig.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimplemotor.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "eengine/ephysics/esolvertable.h"
#include "eengine/ephysics/physicstestworld.h"
#include "eengine/ephysics/steptestworld.h"
#include "roombuilder.h"

namespace {

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// A root with a box 0.4 below it and an arm with a sphere of radius 0.25.
class RigidBodyController : public ::testing::Test {
protected:
    void SetUp() override {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddNode(0, At(0, 0, 1), "Arm");
        builder.AddCollider(m_kit.Box(mVector3(0.5f, 0.5f, 0.5f)), 0, "Base", At(0, 0, -0.4f));
        auto* ball = static_cast<eSphereShape*>(cNewObject<eSphereShape>(m_kit.Pool(), nullptr));
        ball->SetRadius(0.25f);
        builder.AddCollider(ball, 1, "Hand", mMatrix4::Identity());
        builder.SetMaterials(1, 2.0f);
        m_pMesh = m_kit.Mesh(builder);
        m_pModelTemplate =
            m_kit.Template(m_pMesh, {m_kit.Skin({m_kit.MaterialSet({m_kit.Material("m", 1)})}, {})});
    }
    // A rigid-body template of one config on the collider, listed by the model template.
    eRigidBodyControllerTemplate* Rigid(const char* collider, uint32_t flags, float mass = 2.0f) {
        auto* rigid = static_cast<eRigidBodyControllerTemplate*>(
            cNewObject<eRigidBodyControllerTemplate>(m_kit.Pool(), m_pModelTemplate));
        auto* config = static_cast<eRigidBodyControllerConfig*>(
            cNewObject<eRigidBodyControllerConfig>(m_kit.Pool(), rigid));
        config->SetConfigName(collider);
        config->m_nFlags = flags;
        config->m_fMass = mass;
        rigid->config.Add(config);
        m_pModelTemplate->m_controllers.Add(rigid);
        m_pModelTemplate->Initialize(m_kit.Pool(), true);
        return rigid;
    }

    PhysicsTestWorld m_physics;
    cLogCapture m_log;
    DynamicModelKit m_kit;
    eDynamicMesh* m_pMesh = nullptr;
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
};

// A sphere of radius r and mass m: 1 / (0.4 m r^2) on every axis, less what the flags lock.
TEST_F(RigidBodyController, TheMeshGivesTheConfigsTheirMassProperties) {
    const float full = 1.0f / (0.4f * 2.0f * 0.25f * 0.25f);
    struct Case {
        const char* collider;
        uint32_t flags;
        float inverseMass;
        mVector3 inverseInertia;
    } cases[] = {
        {"Hand", 0, 0.5f, mVector3(full, full, full)}, {"Hand", 0x8 | 0x20, 0.5f, mVector3(0, full, 0)},
        {"Hand", 0x4, 0.5f, mVector3::Zero()},         {"Hand", 0x40, 0.0f, mVector3(full, full, full)},
        {"Foot", 0, 0.0f, mVector3::Zero()},
    };
    for (const Case& c : cases) {
        eRigidBodyControllerTemplate* rigid = Rigid(c.collider, c.flags);
        const eSimulatedControllerConfig* config = rigid->GetSimulatedConfig(0);
        EXPECT_FLOAT_EQ(config->m_fInverseMass, c.inverseMass) << c.collider << " " << c.flags;
        EXPECT_TRUE(config->m_vInverseInertia.ApproxEqual(c.inverseInertia, 1e-3f))
            << c.collider << " " << c.flags;
    }
    // The same handle again computes nothing; a null one zeroes the config.
    eRigidBodyControllerTemplate* rigid = Rigid("Hand", 0);
    eSimulatedControllerConfig* config = rigid->GetSimulatedConfig(0);
    config->m_fInverseMass = 7.0f;
    rigid->SetMesh(rigid->GetMesh());
    EXPECT_EQ(config->m_fInverseMass, 7.0f);
    rigid->SetMesh(cHandleT<eDynamicMesh>());
    EXPECT_EQ(config->m_fInverseMass, 0.0f);
    EXPECT_EQ(config->m_vInverseInertia, mVector3::Zero());
    // A mass that gives no inverse makes the body immovable, with a warning.
    Rigid("Hand", 0, 0.0f);
    EXPECT_TRUE(m_log.Contains("Simulated collider [Hand] has mass 0: treated as locked"));
    // So does one whose inverse overflows.
    m_log.Clear();
    eRigidBodyControllerTemplate* tiny = Rigid("Hand", 0, std::ldexp(1.0f, -130));
    EXPECT_EQ(tiny->GetSimulatedConfig(0)->m_fInverseMass, 0.0f);
    // (A process that flushes denormals to zero reads it as 0, which is locked too.)
    EXPECT_TRUE(m_log.Contains("Simulated collider [Hand] has mass "));
    EXPECT_TRUE(m_log.Contains(": treated as locked"));
}

// The config's flags become the body's as it joins the simulation; leaving takes its mask.
TEST_F(RigidBodyController, TheBodyJoinsWithTheConfigsFlags) {
    Rigid("Base", 0x1 | 0x2 | 0x100);
    eDynamicModel* model = m_kit.Model(m_pModelTemplate);
    ASSERT_TRUE(model->SetActiveController(eRigidBodyController::Type()));
    auto* controller = static_cast<eRigidBodyController*>(model->GetPhysicsController());
    ASSERT_EQ(controller->GetNumStates(), 1);
    eRigidBodyState& body = *controller->GetState(0).pBody;
    EXPECT_EQ(&body, model->FindColliderBody(cName("Base")));
    EXPECT_TRUE(
        body.HasFlags(RBSF_SIMULATED | RBSF_REPORTCOLLISIONS | RBSF_TRIGGERCONTACTS | RBSF_NEVERSLEEP));
    EXPECT_FALSE(body.HasFlags(RBSF_SLEEPING));
    EXPECT_EQ(body.pController, controller);
    EXPECT_EQ(body.collisionMask, 1u);
    // A body still waiting for its model gives the model's own transform; once placed, the model
    // origin goes where the body puts the shape: 0.4 above it.
    mMatrix4 out;
    body.SetFlags(RBSF_FOLLOWSMODEL, 0);
    controller->GetModelTransform(out, model);
    EXPECT_EQ(out.m_pos, model->GetLocalToWorld().m_pos);
    body.SetFlags(0, RBSF_FOLLOWSMODEL);
    body.transform = At(3, 0, 2);
    controller->GetModelTransform(out, model);
    EXPECT_TRUE(out.m_pos.ApproxEqual(mVector3(3, 0, 2.4f), 1e-5f));
    mBox box;
    mVector3 position;
    controller->GetWorldBounds(box, position);
    EXPECT_EQ(position, mVector3(3, 0, 2));
    EXPECT_TRUE(box.m_min.ApproxEqual(mVector3(2.5f, -0.5f, 1.5f), 1e-5f));
    ASSERT_TRUE(model->SetActiveController(nullptr));
    EXPECT_EQ(body.collisionMask, 0u);
    EXPECT_FALSE(body.HasFlags(RBSF_REPORTCOLLISIONS | RBSF_TRIGGERCONTACTS | RBSF_SIMULATED));
    m_kit.Delete(model);
}

// A collider below the mesh root is warned of; the body is left as it was.
TEST_F(RigidBodyController, AShapeBelowTheRootIsRefused) {
    Rigid("Hand", 0);
    eDynamicModel* model = m_kit.Model(m_pModelTemplate);
    model->SetActiveController(eRigidBodyController::Type());
    EXPECT_TRUE(m_log.Contains(
        "Warning: rigid body controller is trying to use a shape [Hand] not attached to the mesh root"));
    auto* controller = static_cast<eRigidBodyController*>(model->GetPhysicsController());
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->GetState(0).pBody->HasFlags(RBSF_SIMULATED));
    mMatrix4 out = At(9, 9, 9);
    controller->GetModelTransform(out, model);
    EXPECT_EQ(out.m_pos, mVector3(9, 9, 9));
    m_kit.Delete(model);
}

// A mesh of one box collider at its root; its rigid-body models stand in a room over a static
// floor whose top is z = 0. The body's surface and the floor's (plain or a trigger) name one
// property of a table, so that they collide.
class RigidBodySteps : public ::testing::Test {
protected:
    void SetUp() override {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddCollider(m_kit.Box(mVector3(0.5f, 0.5f, 0.5f)), 0, "Base", mMatrix4::Identity());
        builder.SetMaterials(1, 2.0f);
        m_pModelTemplate = m_kit.Template(m_kit.Mesh(builder),
                                          {m_kit.Skin({m_kit.MaterialSet({m_kit.Material("m", 1)})}, {})});
        m_pRigid = static_cast<eRigidBodyControllerTemplate*>(
            cNewObject<eRigidBodyControllerTemplate>(m_kit.Pool(), m_pModelTemplate));
        m_pConfig = static_cast<eRigidBodyControllerConfig*>(
            cNewObject<eRigidBodyControllerConfig>(m_kit.Pool(), m_pRigid));
        m_pConfig->SetConfigName("Base");
        m_pConfig->m_fMass = 1.0f;
        m_pRigid->config.Add(m_pConfig);
        m_pModelTemplate->m_controllers.Add(m_pRigid);
        m_rooms.AddBox(mBox(mVector3(-50, -50, -50), mVector3(50, 50, 50)));
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        const eSurfacePropertyRef property = m_table.AddProperty();
        for (eSurface* surface :
             {static_cast<eSurface*>(&m_physics.bodies.Surface()), static_cast<eSurface*>(&m_trigger)}) {
            surface->SetProperty(property);
            surface->SetCollisionMask(-1);
        }
        m_trigger.SetFlags(eSurface::SF_TRIGGER);
        m_pFloor = m_physics.Add(mVector3(0, 0, -0.5f), mVector3(10, 10, 0.5f), false);
    }
    void TearDown() override {
        while (!m_models.empty()) Stop(m_models.back());
        m_rooms.RemoveFromWorld();
    }

    // The template's controller lists are final: its mass properties from the mesh.
    void Ready() { m_pModelTemplate->Initialize(m_kit.Pool(), true); }
    // A new model with its rigid-body controller in physics, its body at the position; asleep as
    // it joins unless woken here.
    eRigidBodyController* Start(const mVector3& position, bool wake = true) {
        eDynamicModel* model = m_kit.Model(m_pModelTemplate);
        m_models.push_back(model);
        model->SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        model->SetWorld(&m_world);
        eGeom::UpdateAll();
        EXPECT_TRUE(model->SetActiveController(eRigidBodyController::Type()));
        auto* controller = static_cast<eRigidBodyController*>(model->GetPhysicsController());
        eRigidBodyState& body = Body(controller);
        body.hSurface = &m_physics.bodies.Surface();
        body.SetFlags(RBSF_INWORLD, RBSF_FOLLOWSMODEL);
        body.SetTransform(At(position.x, position.y, position.z), true);
        if (wake) controller->GetState(0).Wake();
        return controller;
    }
    void Stop(eDynamicModel* model) {
        model->SetActiveController(nullptr);
        model->SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
        if (model->GetWorld()) model->ClearWorld();
        m_models.erase(std::find(m_models.begin(), m_models.end(), model));
        m_kit.Delete(model);
    }
    static eDynamicModel* ModelOf(eRigidBodyController* controller) {
        return static_cast<eDynamicModel*>(Body(controller).pGeom);
    }
    static eRigidBodyState& Body(eRigidBodyController* controller) { return *controller->GetState(0).pBody; }
    // Frames of two substeps.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) ePhysics::Get()->Update(cTime(20));
    }

    StepTestTable m_table{0x52424331};
    PhysicsTestWorld m_physics;
    PhysicsTestSurface m_trigger;
    DynamicModelKit m_kit;
    eWorld m_world;
    cRoomBuilder m_rooms{*m_kit.Pool()};
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
    eRigidBodyControllerTemplate* m_pRigid = nullptr;
    eRigidBodyControllerConfig* m_pConfig = nullptr;
    eRigidBodyState* m_pFloor = nullptr;
    std::vector<eDynamicModel*> m_models;
};

// Bit 0 reports the collisions of the body. Bit 1 lets it touch a trigger floor: the touch is
// reported, adds no rows and does not hold the body up. Without bit 1 a trigger is not touched.
TEST_F(RigidBodySteps, ConfigBitsReportCollisionsAndTouchTriggers) {
    struct Case {
        uint32_t flags;
        bool trigger;
        int reports;
        bool rows;
    } cases[] = {{0x0, false, 0, true},
                 {0x1, false, 1, true},
                 {0x3, true, 1, false},
                 {0x1, true, 0, false},
                 {0x2, true, 0, false}};
    Ready();
    for (const Case& c : cases) {
        m_pConfig->m_nFlags = c.flags;
        m_pFloor->hSurface = c.trigger ? &m_trigger : &m_physics.bodies.Surface();
        eRigidBodyController* controller = Start(mVector3(0, 0, 0.45f));
        Frames(1);
        EXPECT_EQ(controller->GetNumCollisionReports(), c.reports) << c.flags << " " << c.trigger;
        if (c.reports > 0) {
            EXPECT_NEAR(std::fabs(controller->GetCollisionReport(0).vNormal.z), 1.0f, 1e-4f);
        }
        EXPECT_EQ(ePhysics::Get()->GetLastSolverTable().GetNumRows() > 0, c.rows)
            << c.flags << " " << c.trigger;
        Frames(10);
        EXPECT_EQ(Body(controller).GetPosition().z < 0.0f, c.trigger) << c.flags << " falls through";
        Stop(ModelOf(controller));
    }
}

// Bit 8 starts the body awake and keeps it awake at rest; without it the body joins asleep and,
// once woken, falls asleep on the floor.
TEST_F(RigidBodySteps, BitEightStartsAwakeAndNeverSleeps) {
    Ready();
    for (uint32_t flags : {0x0u, 0x100u}) {
        m_pConfig->m_nFlags = flags;
        eRigidBodyController* controller = Start(mVector3(0, 0, 0.5f), false);
        EXPECT_EQ(Body(controller).HasFlags(RBSF_SLEEPING), flags == 0) << flags;
        controller->GetState(0).Wake();
        Frames(60);
        EXPECT_EQ(Body(controller).HasFlags(RBSF_SLEEPING), flags == 0) << flags;
        EXPECT_EQ(controller->m_bAsleep, flags == 0) << flags;
        EXPECT_NEAR(Body(controller).GetPosition().z, 0.5f, 0.002f) << flags;
        Stop(ModelOf(controller));
    }
}

// Leaving physics takes back the never-sleep flag that joining set: the model's own controller
// lets the body sleep again.
TEST_F(RigidBodySteps, LeavingPhysicsClearsNeverSleep) {
    m_pConfig->m_nFlags = 0x100;
    Ready();
    eRigidBodyController* controller = Start(mVector3(0, 0, 0.5f));
    eRigidBodyState& body = Body(controller);
    EXPECT_TRUE(body.HasFlags(RBSF_NEVERSLEEP));
    eDynamicModel* model = ModelOf(controller);
    model->SetActiveController(nullptr);
    EXPECT_FALSE(body.HasFlags(RBSF_NEVERSLEEP));
    Stop(model);
}

// A copy takes the source's state records but not its bodies: joining physics, it leaves the
// source's body as it was.
TEST_F(RigidBodySteps, ACopyDrivesNoneOfTheSourcesBodies) {
    m_pConfig->m_nFlags = 0x1;
    Ready();
    eRigidBodyController* source = Start(mVector3(0, 0, 0.5f));
    eRigidBodyState& body = Body(source);
    auto* copy = static_cast<eRigidBodyController*>(cNewObject<eRigidBodyController>(m_kit.Pool(), nullptr));
    copy->CopyFrom(source);
    ASSERT_EQ(copy->GetNumStates(), 1);
    EXPECT_EQ(copy->GetState(0).pConfig, source->GetState(0).pConfig);
    EXPECT_EQ(copy->GetState(0).pBody, nullptr);
    body.collisionMask = 0x5;
    copy->AddToPhysics(ModelOf(source));
    EXPECT_EQ(body.collisionMask, 0x5u);
    copy->RemoveFromPhysics(ModelOf(source));
    EXPECT_EQ(body.collisionMask, 0x5u);
    m_kit.Delete(copy);
    Stop(ModelOf(source));
}

uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// The step never applies constraints: a box thrown spinning onto the floor moves exactly as it
// does once its template lists two constraint configs.
TEST_F(RigidBodySteps, ConstraintConfigsLeaveTheRunAsItWas) {
    uint64_t hashes[2] = {};
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            for (float x : {0.5f, -0.5f}) {
                auto* config = static_cast<eBodyWorldConstraintConfig*>(
                    cNewObject<eBodyWorldConstraintConfig>(m_kit.Pool(), m_pRigid));
                config->m_vLocalPoint = mVector3(x, 0, 0.5f);
                m_pRigid->constraint.Add(config);
            }
        }
        Ready();
        eRigidBodyController* controller = Start(mVector3(0, 0, 1.5f));
        EXPECT_EQ(controller->GetNumConstraints(), 2 * run);
        for (int i = 0; i < controller->GetNumConstraints(); ++i)
            EXPECT_NE(controller->GetConstraint(i), nullptr);
        eRigidBodyState& body = Body(controller);
        body.vLinearVelocity = mVector3(1, 0, 0);
        body.vAngularVelocity = mVector3(0.5f, 0, 3);
        uint64_t hash = 0xcbf29ce484222325ull;
        for (int f = 0; f < 60; ++f) {
            Frames(1);
            hash = Fnv1a(hash, &body.transform, sizeof(body.transform));
            hash = Fnv1a(hash, &body.vLinearVelocity, sizeof(body.vLinearVelocity));
            hash = Fnv1a(hash, &body.vAngularVelocity, sizeof(body.vAngularVelocity));
        }
        EXPECT_GT(body.GetPosition().x, 0.2f) << "it moved";
        hashes[run] = hash;
        Stop(ModelOf(controller));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// The world's motor ring holds the motors of the controllers in physics: each controller's in its
// order, the controllers in the order they joined; a null config leaves its slot empty and out of
// the ring. FindMotor and FindSubObject answer the first match, or -1.
TEST_F(RigidBodySteps, TheMotorRingHoldsTheMotorsOfTheControllersInPhysics) {
    for (const char* name : {"Spin", static_cast<const char*>(nullptr), "Turn", "Spin"}) {
        eSimpleMotorConfig* config = nullptr;
        if (name) {
            config = static_cast<eSimpleMotorConfig*>(cNewObject<eSimpleMotorConfig>(m_kit.Pool(), m_pRigid));
            config->SetConfigName(name);
        }
        m_pRigid->motor.Add(config);
    }
    Ready();
    eRigidBodyController* a = Start(mVector3(-3, 0, 0.5f));
    eRigidBodyController* b = Start(mVector3(3, 0, 0.5f));
    ASSERT_EQ(a->GetNumMotors(), 4);
    EXPECT_EQ(a->GetMotor(1), nullptr);
    auto Ring = [] {
        std::vector<eSimulatedMotor*> ring;
        eSimulatedMotor* head = ePhysics::Get()->GetFirstMotor();
        for (eSimulatedMotor* m = head; m && ring.size() < 16; m = m->m_pNext == head ? nullptr : m->m_pNext)
            ring.push_back(m);
        return ring;
    };
    auto Motors = [](eRigidBodyController* c) {
        return std::vector<eSimulatedMotor*>{c->GetMotor(0), c->GetMotor(2), c->GetMotor(3)};
    };
    auto Join = [](std::vector<eSimulatedMotor*> x, const std::vector<eSimulatedMotor*>& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    EXPECT_EQ(Ring(), Join(Motors(a), Motors(b)));
    eDynamicModel* model = ModelOf(a);
    ASSERT_TRUE(model->SetActiveController(nullptr));
    EXPECT_EQ(Ring(), Motors(b));
    ASSERT_TRUE(model->SetActiveController(eRigidBodyController::Type()));
    EXPECT_EQ(Ring(), Join(Motors(b), Motors(a)));
    EXPECT_EQ(a->FindMotor(cName("Spin")), 0);
    EXPECT_EQ(a->FindMotor(cName("Turn")), 2);
    EXPECT_EQ(a->FindMotor(cName("Turns")), -1);
    EXPECT_EQ(a->FindSubObject(cName("Base")), 0);
    EXPECT_EQ(a->FindSubObject(cName("base")), -1);
}

}  // namespace

namespace {

// A template of two configs is not one rigid body: the controller's own steps do nothing. Its body
// does not join the simulation, the controller no ring, and the transform and bounds queries
// leave their outputs at their starting values.
TEST_F(RigidBodySteps, TwoConfigsSkipTheControllersOwnSteps) {
    m_pConfig->m_nFlags = 0x1 | 0x100;
    auto* second = static_cast<eRigidBodyControllerConfig*>(
        cNewObject<eRigidBodyControllerConfig>(m_kit.Pool(), m_pRigid));
    second->SetConfigName("Base");
    m_pRigid->config.Add(second);
    Ready();
    eDynamicModel* model = m_kit.Model(m_pModelTemplate);
    m_models.push_back(model);
    ASSERT_TRUE(model->SetActiveController(eRigidBodyController::Type()));
    auto* controller = static_cast<eRigidBodyController*>(model->GetPhysicsController());
    ASSERT_EQ(controller->GetNumStates(), 2);
    eRigidBodyState& body = Body(controller);
    EXPECT_FALSE(body.HasFlags(RBSF_SIMULATED | RBSF_REPORTCOLLISIONS | RBSF_NEVERSLEEP));
    EXPECT_EQ(ePhysics::Get()->GetFirstController(), nullptr);
    EXPECT_EQ(ePhysics::Get()->GetFirstSleepingController(), nullptr);
    mMatrix4 out = At(9, 9, 9);
    controller->GetModelTransform(out, model);
    EXPECT_EQ(out.m_pos, mVector3(9, 9, 9));
    mBox box;
    mVector3 position(1, 1, 1);
    controller->GetWorldBounds(box, position);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(position, mVector3::Zero());
    const uint32_t mask = body.collisionMask;
    ASSERT_TRUE(model->SetActiveController(nullptr));
    EXPECT_EQ(body.collisionMask, mask);
}

}  // namespace
