#pragma once
// What moves a dynamic model's rigid bodies, one per physical sub-object: it reports their
// velocities, masses and transforms to the solver and the pairs, takes velocity changes, forces and
// impulses, and enters and leaves the simulation with its model. Angular quantities are in the
// body's own frame, everything else in world coordinates. Type "ePhysicsController",
// "PhysicsController", id 562, never made by id; its record is a version-1 block holding only the
// cBase part. Controllers are made from their templates (ePhysicsControllerTemplate::
// CreateController). Main thread only.

#include <cstdint>

#include "ccore/cbase.h"

class eDynamicModel;
class ePhysicsControllerTemplate;
class mBox;
class mMatrix4;
class mVector3;

class ePhysicsController : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit ePhysicsController(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

    // The controller has become the model's active one and joins the simulation.
    virtual void AddToPhysics(eDynamicModel* model) = 0;
    // The controller stops being the model's active one and leaves the simulation.
    virtual void RemoveFromPhysics(eDynamicModel* model) = 0;
    // The model's transform as the bodies dictate.
    virtual void GetModelTransform(mMatrix4& out, eDynamicModel* model) = 0;
    // Distance from the model's origin down to its lowest point.
    virtual float GetBaseOffset() = 0;
    virtual void GetVelocity(int sub, mVector3& linear, mVector3& angular) = 0;
    virtual void GetPointVelocity(int sub, const mVector3& point, mVector3& out) = 0;
    virtual void GetInverseMass(int sub, float& inverseMass, mVector3& inverseInertia) = 0;
    virtual void GetTransform(int sub, mMatrix4& out) = 0;
    virtual void GetPosition(int sub, mVector3& out) = 0;
    virtual void SetPosition(int sub, const mVector3& position) = 0;
    virtual void AddVelocity(int sub, const mVector3& linear, const mVector3& angular) = 0;
    virtual void AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) = 0;
    // Ignored here: only simulated bodies take position-only velocity.
    virtual void AddPseudoVelocity(int sub, const mVector3& velocity);
    virtual void AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) = 0;
    virtual void AddForceAtPoint(int sub, const mVector3& point, const mVector3& force) = 0;
    // Nothing here.
    virtual void ResetConstraints();
    // Nothing here.
    virtual void OnReset();
    // 0 here.
    virtual uint32_t GetCollisionMask() const;
    // Ignored here.
    virtual void SetCollisionMask(uint32_t mask);

    ePhysicsControllerTemplate* GetTemplate() const { return m_pTemplate; }
    eDynamicModel* GetModel() const { return m_pModel; }
    void SetTemplate(ePhysicsControllerTemplate* controllerTemplate) { m_pTemplate = controllerTemplate; }
    void SetModel(eDynamicModel* model) { m_pModel = model; }

protected:
    ePhysicsControllerTemplate* m_pTemplate = nullptr;
    eDynamicModel* m_pModel = nullptr;

private:
    struct Record;
};
