#pragma once
// Test helpers for simulated bodies: concrete controller, config and template classes, and a kit
// that gives each box body of a physics test world a simulated controller of its own.

#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedcontrollerconfig.h"
#include "eengine/ephysics/esimulatedcontrollertemplate.h"
#include "mmath/mbox.h"
#include "physicstestworld.h"

class TestSimulatedController : public eSimulatedController {
public:
    explicit TestSimulatedController(cBase* owner = nullptr) : eSimulatedController(owner) {}
    // The position step of a state inside a room (no room exists in these tests' world).
    using eSimulatedController::IntegrateState;
    void CopyFrom(const cBase*) override {}
    void GetModelTransform(mMatrix4& out, eDynamicModel*) override { out = mMatrix4::Identity(); }
    void GetWorldBounds(mBox& box, mVector3& position) override {
        box.SetEmpty();
        position = mVector3::Zero();
    }
};

class TestSimulatedConfig : public eSimulatedControllerConfig {
public:
    // Unit mass; the inertia of a unit cube (1/6 on every axis) unless rotation is off.
    explicit TestSimulatedConfig(cBase* owner) : TestSimulatedConfig() { SetOwner(owner); }
    explicit TestSimulatedConfig(float inverseMass = 1.0f, float inverseInertia = 6.0f) {
        m_fMass = inverseMass > 0.0f ? 1.0f / inverseMass : 1.0f;
        m_fInverseMass = inverseMass;
        m_vInverseInertia = mVector3(inverseInertia, inverseInertia, inverseInertia);
    }
    void CopyFrom(const cBase*) override {}
};

class TestSimulatedTemplate : public eSimulatedControllerTemplate {
public:
    explicit TestSimulatedTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}
    void CopyFrom(const cBase*) override {}
    cType* GetControllerType() const override { return eSimulatedController::Type(); }
};

// Controllers live in a pool of their own (their state arrays allocate from it); each body of the
// world's list that the kit adds is its controller's sub-object 0.
class SimulatedTestKit {
public:
    // The shared template lives in the pool and lists one config, as each controller has one state.
    explicit SimulatedTestKit(PhysicsTestWorld& world, uint32_t poolBytes = 0x20000)
        : m_world(world), m_pool("SimulatedTestKit", poolBytes, 0) {
        m_pTemplate =
            static_cast<TestSimulatedTemplate*>(cNewObject<TestSimulatedTemplate>(&m_pool, nullptr));
        m_pTemplate->config.Add(
            static_cast<TestSimulatedConfig*>(cNewObject<TestSimulatedConfig>(&m_pool, nullptr)));
    }
    ~SimulatedTestKit() {
        for (TestSimulatedController* controller : m_controllers) {
            controller->RemoveFromPhysics(nullptr);
            delete controller;
        }
        delete m_pTemplate;
    }
    SimulatedTestKit(const SimulatedTestKit&) = delete;
    SimulatedTestKit& operator=(const SimulatedTestKit&) = delete;

    // A unit box (half extents 0.5 unless given) owned by a new controller with the config; awake.
    TestSimulatedController* Add(const mVector3& position, eSimulatedControllerConfig* config,
                                 const mVector3& half = mVector3(0.5f, 0.5f, 0.5f)) {
        eRigidBodyState* body = m_world.Add(position, half, true);
        auto* controller =
            static_cast<TestSimulatedController*>(cNewObject<TestSimulatedController>(&m_pool, nullptr));
        controller->SetTemplate(m_pTemplate);
        body->pController = controller;
        controller->AddState(body, config);
        m_controllers.push_back(controller);
        return controller;
    }
    static eRigidBodyState& Body(eSimulatedController* controller) { return *controller->GetState(0).pBody; }
    TestSimulatedTemplate& Template() { return *m_pTemplate; }

private:
    PhysicsTestWorld& m_world;
    cStaticMemPool m_pool;
    TestSimulatedTemplate* m_pTemplate = nullptr;
    std::vector<TestSimulatedController*> m_controllers;
};
