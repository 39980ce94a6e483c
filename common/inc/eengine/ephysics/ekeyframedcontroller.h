#pragma once
// The physics controller of collider bodies that animation moves: the dynamic model places each
// body on its animated transform every frame through MoveTo, and the controller derives the body's
// velocities from the motion so that simulated bodies touching it are pushed and carried. To the
// solver a keyframed body is infinitely heavy: zero inverse mass, every impulse and force ignored.
// A body that stops moving sleeps at once with its tight box; one that starts moving wakes the
// sleeping simulated bodies it has pairs with.
//
// Type "eKeyframedController", "Keyframed Controller", id 570, parent ePhysicsController. Record,
// version 1 (1 only) around the base record. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/ephysics/ephysicscontroller.h"

class eRigidBodyState;

class eKeyframedController : public ePhysicsController {
public:
    static constexpr uint32_t VERSION = 1;
    // The most sleeping partners one move wakes.
    static constexpr int MAX_WAKES = 4096;

    // A model's collider bodies and their count; physics links no model code, so the models'
    // start-up installs it.
    using ModelBodiesFunc = eRigidBodyState* (*)(eDynamicModel* model, int32_t& count);

    static cType* Type();
    static void SetModelBodiesHook(ModelBodiesFunc hook) { s_pfnModelBodies = hook; }
    static ModelBodiesFunc GetModelBodiesHook() { return s_pfnModelBodies; }

    explicit eKeyframedController(cBase* owner = nullptr) : ePhysicsController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The state and the base config.
    void CopyFrom(const cBase* source) override;
    // The base when asked; then (asserting a model) the model's collider bodies become the states.
    void Initialize(cMemPool* pool, bool callBase) override;

    // Nothing: the model adds and removes its bodies in the broadphase itself.
    void AddToPhysics(eDynamicModel* model) override;
    void RemoveFromPhysics(eDynamicModel* model) override;
    // Nothing.
    void GetModelTransform(mMatrix4& out, eDynamicModel* model) override;
    // Distance from the model origin down to the bottom of the base config's collider, at the
    // collider's own offset in the model; 0 without that config or body.
    float GetBaseOffset() override;
    // The body's linear and body-frame angular velocity.
    void GetVelocity(int sub, mVector3& linear, mVector3& angular) override;
    // v + (R w) x (point - position).
    void GetPointVelocity(int sub, const mVector3& point, mVector3& out) override;
    // 0 and a zero inverse inertia: keyframed bodies are immovable.
    void GetInverseMass(int sub, float& inverseMass, mVector3& inverseInertia) override;
    // The identity.
    void GetTransform(int sub, mMatrix4& out) override;
    // The zero vector.
    void GetPosition(int sub, mVector3& out) override;
    // Ignored: only MoveTo moves a keyframed body.
    void SetPosition(int sub, const mVector3& position) override;
    void AddVelocity(int sub, const mVector3& linear, const mVector3& angular) override;
    void AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) override;
    void AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) override;
    void AddForceAtPoint(int sub, const mVector3& point, const mVector3& force) override;

    // Places body sub at the transform over the frame: an unchanged transform puts it to sleep with
    // zero velocities; a move in the world sets the velocities (per second; none below one tick),
    // wakes its sleeping simulated partners when it was asleep, and refits its tree node.
    void MoveTo(int sub, const mMatrix4& target, cTime elapsed);

    // The body of sub-object sub; null (asserting) outside the bodies.
    eRigidBodyState* GetState(int sub) const;
    int GetNumStates() const { return m_nStates; }
    int32_t GetBaseConfig() const { return m_nBaseConfig; }
    void SetBaseConfig(int32_t config) { m_nBaseConfig = config; }

private:
    struct Record;

    // The unchanged-transform case of MoveTo.
    static void Rest(eRigidBodyState& body, const mMatrix4& target);
    static void DeriveVelocities(eRigidBodyState& body, const mMatrix4& target, cTime elapsed);
    static void WakePartners(eRigidBodyState& body);

    static inline ModelBodiesFunc s_pfnModelBodies = nullptr;

    // The model's collider bodies, one per sub-object.
    eRigidBodyState* m_pState = nullptr;
    int32_t m_nStates = 0;
    // The config whose collider gives the base offset.
    int32_t m_nBaseConfig = 0;
};
