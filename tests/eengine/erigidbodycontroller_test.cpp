// The rigid-body controller on a dynamic model: the mass properties its template takes from the
// mesh, the body it hands to the simulation with the config's flags, and the model transform.
#include "eengine/erigidbodycontroller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "dynamicmodelpartskit.h"
#include "eengine/erigidbodycontrollerconfig.h"
#include "eengine/erigidbodycontrollertemplate.h"
#include "eengine/erigidbodystate.h"
#include "physicstestworld.h"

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

}  // namespace
