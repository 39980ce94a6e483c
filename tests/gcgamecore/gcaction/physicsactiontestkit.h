/*
 * Builds a model template for driving physics controllers and reading back what they were told.
 * tPhysicsModelTemplate lays out the mesh, adds the rigid body template and then the recording
 * one, and initialises the result in the kit's pool. The recording template names
 * tRecordingPhysics as its controller type, which links the two classes. In that controller the
 * velocity, force, impulse and mask calls append to m_calls in call order, while the getters
 * answer with fixed or stored values and leave no trace.
 */
#pragma once
// The physics actions' test model: nodes "Root", "Hand" (1 along y) and "N3" (1 along z of the
// hand), one sphere collider on the root, and two physics controllers in its template: a rigid
// body of the landed simulation and a controller that records each call's arguments.

#include <cstdint>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/cnewobject.h"
#include "common/testtypeids.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/esphereshape.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class tRecordingPhysics : public ePhysicsController {
public:
    // The kind decides how a and b are read: linear and angular velocity, force and torque, or the
    // point first and then the impulse or force.
    enum eCall { ADD_VELOCITY, ADD_FORCE_AND_TORQUE, ADD_IMPULSE_AT_POINT, ADD_FORCE_AT_POINT, SET_MASK };
    struct Call {
        eCall eKind;
        // Kept exactly as passed, with no range check; SET_MASK has no sub and stores 0.
        int nSub;
        mVector3 a, b;
        uint32_t nMask;
    };

    static cType* Type() {
        // The function-local static registers the class on the first call; later calls return the
        // same pointer.
        static cType* s_pType = cRegisterClass<tRecordingPhysics, ePhysicsController>(
            "tRecordingPhysics", "Recording Physics", TESTTYPE_RECORDINGPHYSICS);
        return s_pType;
    }
    explicit tRecordingPhysics(cBase* owner = nullptr) : ePhysicsController(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    void AddToPhysics(eDynamicModel*) override {}
    void RemoveFromPhysics(eDynamicModel*) override {}
    void GetModelTransform(mMatrix4& out, eDynamicModel* model) override;
    float GetBaseOffset() override { return 0.0f; }
    void GetVelocity(int, mVector3& linear, mVector3& angular) override {
        linear = angular = mVector3::Zero();
    }
    void GetPointVelocity(int, const mVector3&, mVector3& out) override { out = mVector3::Zero(); }
    // The same unit values for every sub, so an impulse of 3 scaled by this inverse mass stays 3.
    void GetInverseMass(int, float& inverseMass, mVector3& inertia) override {
        inverseMass = 1.0f;
        inertia = mVector3(1.0f, 1.0f, 1.0f);
    }
    void GetTransform(int, mMatrix4& out) override { out = mMatrix4::Identity(); }
    void GetPosition(int, mVector3& out) override { out = mVector3::Zero(); }
    // Leaves no entry, so a test cannot tell from m_calls that a position was set.
    void SetPosition(int, const mVector3&) override {}
    void AddVelocity(int sub, const mVector3& linear, const mVector3& angular) override {
        m_calls.push_back({ADD_VELOCITY, sub, linear, angular, 0});
    }
    void AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) override {
        m_calls.push_back({ADD_FORCE_AND_TORQUE, sub, force, torque, 0});
    }
    void AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) override {
        m_calls.push_back({ADD_IMPULSE_AT_POINT, sub, point, impulse, 0});
    }
    void AddForceAtPoint(int sub, const mVector3& point, const mVector3& force) override {
        m_calls.push_back({ADD_FORCE_AT_POINT, sub, point, force, 0});
    }
    uint32_t GetCollisionMask() const override { return m_nMask; }
    // The mask is both stored and logged: GetCollisionMask gives the latest one, while m_calls
    // keeps each call, even one that repeats the same mask.
    void SetCollisionMask(uint32_t mask) override {
        m_nMask = mask;
        m_calls.push_back({SET_MASK, 0, mVector3::Zero(), mVector3::Zero(), mask});
    }

    // Nothing here empties the list, so entries pile up until the test clears it.
    std::vector<Call> m_calls;
    uint32_t m_nMask = 0;
};

// Follows the model's own world transform, so the recorder never reports a pose that differs from
// the model's; a null model gives the identity.
inline void tRecordingPhysics::GetModelTransform(mMatrix4& out, eDynamicModel* model) {
    out = model ? model->GetLocalToWorld() : mMatrix4::Identity();
}

class tRecordingPhysicsTemplate : public ePhysicsControllerTemplate {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tRecordingPhysicsTemplate, ePhysicsControllerTemplate>(
            "tRecordingPhysicsTemplate", "Recording Physics Template", TESTTYPE_RECORDINGPHYSICSTEMPLATE);
        return s_pType;
    }
    explicit tRecordingPhysicsTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase*) override {}
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override { hMesh = mesh; }
    cType* GetControllerType() const override { return tRecordingPhysics::Type(); }
};

// The model template, in the kit's pool; the rigid body has the mass.
inline eDynamicModelTemplate* tPhysicsModelTemplate(DynamicModelTestKit& kit, float mass = 2.0f) {
    eMeshBuilder builder;
    mMatrix4 hand = mMatrix4::Identity();
    hand.m_pos = mVector3(0.0f, 1.0f, 0.0f);
    mMatrix4 n3 = mMatrix4::Identity();
    n3.m_pos = mVector3(0.0f, 0.0f, 1.0f);
    // The first argument is the parent's index in the order of adding, -1 for none, so reordering
    // these calls changes the tree. Offsets are relative to the parent: N3 ends up at (0, 1, 1)
    // from the root.
    builder.AddNode(-1, mMatrix4::Identity(), "Root");
    builder.AddNode(0, hand, "Hand");
    builder.AddNode(1, n3, "N3");
    auto* ball = static_cast<eSphereShape*>(cNewObject<eSphereShape>(kit.Pool(), nullptr));
    ball->SetRadius(0.5f);
    builder.AddCollider(ball, 0, "Ball", mMatrix4::Identity());
    builder.SetMaterials(0, 1.0f);
    eDynamicModelTemplate* modelTemplate = kit.MakeTemplate(kit.BuildMesh(builder, "PhysicsMesh"));
    auto* rigid = static_cast<eRigidBodyControllerTemplate*>(
        cNewObject<eRigidBodyControllerTemplate>(kit.Pool(), modelTemplate));
    auto* config =
        static_cast<eRigidBodyControllerConfig*>(cNewObject<eRigidBodyControllerConfig>(kit.Pool(), rigid));
    // The same name as the collider's above; change the two together.
    config->SetConfigName("Ball");
    config->m_fMass = mass;
    rigid->config.Add(config);
    // The order of adding fixes the places in the list: the rigid body is at 0, the recorder at 1.
    modelTemplate->m_controllers.Add(rigid);
    modelTemplate->m_controllers.Add(static_cast<tRecordingPhysicsTemplate*>(
        cNewObject<tRecordingPhysicsTemplate>(kit.Pool(), modelTemplate)));
    // Comes last, when both controller templates and the mass are in place.
    modelTemplate->Initialize(kit.Pool(), true);
    return modelTemplate;
}
