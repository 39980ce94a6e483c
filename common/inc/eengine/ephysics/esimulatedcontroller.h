#pragma once
// The physics controller of dynamic models whose colliders are simulated rigid bodies: gravity,
// velocity damping, explicit integration of position and orientation, sleeping and waking. One
// state per collider config of the template, stored inline. The world keeps the controller in its
// awake or its sleeping ring (m_bAsleep names which) and runs the phases once per substep:
// ApplyForces and IntegrateVelocity, then the solver, then ClearForces and IntegratePosition.
// Bodies in a fluid (a room's fluid volumes, the dynamic fluids linked into its rooms or into the
// world) take buoyancy and drag. The controller owns the constraints and motors its template lists;
// its motors are in the world's motor ring while it is in physics.
// Abstract: the model transform, the world bounds and the copy are the derived controller's.
// Type "eSimulatedController", "Simulated Controller", id 563, never made by id; its record is a
// version-1 block holding only the base record. Objects live in a memory pool (the state array
// allocates from the pool that holds the controller). Main thread, inside the physics step.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "eengine/ephysics/ecollisionreport.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/esimulatedconstraint.h"
#include "eengine/ephysics/esimulatedmotor.h"
#include "eengine/ephysics/esimulatedstate.h"
#include "mmath/mvector3.h"

class cName;
class cObject;
class eFluidVolume;
class eGeom;
class eRigidBodyState;
class eShape;
class eSimulatedControllerConfig;
class eSimulatedControllerTemplate;
class mPlane;

class eSimulatedController : public ePhysicsController {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_REPORTS = 4;
    // Impulses and point forces shorter than this are ignored.
    static constexpr float MIN_IMPULSE = 0.00001f;
    // Angular speed limit per substep count (15 with the default 2 substeps).
    static constexpr float MAX_SPIN_PER_SUBSTEP = 7.5f;

    static cType* Type();

    // What simulated bodies ask the models (physics links no model code): the collider body of a
    // name, the model's mesh name, handing a body to a controller, the fluid volume of a geom that is
    // exactly a dynamic fluid, and a mesh's class and collider shape of a name. The models' start-up
    // installs them; until then no body, mesh or dynamic fluid is found.
    struct ModelHooks {
        eRigidBodyState* (*pFindColliderBody)(eDynamicModel* model, const cName& name);
        const char* (*pMeshName)(const eDynamicModel* model);
        void (*pAttachBody)(eDynamicModel* model, eRigidBodyState* body, ePhysicsController* controller,
                            uint16_t flags);
        eFluidVolume* (*pDynamicFluidVolume)(eGeom* geom);
        bool (*pIsDynamicMesh)(const cObject* mesh);
        const eShape* (*pFindMeshCollider)(const cObject* mesh, const cName& name);
    };
    static void SetModelHooks(const ModelHooks& hooks) { s_modelHooks = hooks; }
    static const ModelHooks& GetModelHooks() { return s_modelHooks; }

    // Gravity along (0, 0, -1) at scale 1, no states, no reports, in no ring.
    explicit eSimulatedController(cBase* owner = nullptr);
    // Takes the motors out of the world's ring, then frees the motors, the constraints and the
    // states.
    ~eSimulatedController() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base when asked; the template's mask; then one state per collider config of the template,
    // its body the model's collider of the config's name (a missing one is warned of and leaves the
    // state invalid), and the constraints and motors of the template's configs, made in the pool and
    // bound to this controller. A config whose class cannot be made asserts and leaves its slot
    // empty. Without template or model everything is empty.
    void Initialize(cMemPool* pool, bool callBase) override;

    // Joins the world's awake ring, or its sleeping ring when every valid body sleeps (or there is
    // none); the motors join the world's motor ring.
    void AddToPhysics(eDynamicModel* model) override;
    // Empties the reports and leaves the world's rings, the motors included.
    void RemoveFromPhysics(eDynamicModel* model) override;
    // Minus the lowest point of the bodies' shapes along +z at the identity; -3.4028235e38 with no
    // valid body.
    float GetBaseOffset() override;
    // The body's linear velocity and its body-frame angular velocity; zeros for an invalid state.
    void GetVelocity(int sub, mVector3& linear, mVector3& angular) override;
    // v + w x (point - position), w turned into the world.
    void GetPointVelocity(int sub, const mVector3& point, mVector3& out) override;
    // The config's inverse mass and local inverse inertia.
    void GetInverseMass(int sub, float& inverseMass, mVector3& inverseInertia) override;
    void GetTransform(int sub, mMatrix4& out) override;
    void GetPosition(int sub, mVector3& out) override;
    // Moves the body and refits its tree node.
    void SetPosition(int sub, const mVector3& position) override;
    // Adds both (angular in the body frame) and wakes the body; nothing when both are zero.
    void AddVelocity(int sub, const mVector3& linear, const mVector3& angular) override;
    // Force and the torque turned into the body frame join the accumulators; wakes the body.
    void AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) override;
    // Adds to the body's position-only velocity and wakes it; nothing for a zero vector.
    void AddPseudoVelocity(int sub, const mVector3& velocity) override;
    // v += impulse / m, body-frame w += I^-1 (r x impulse); wakes the body. Short impulses are ignored.
    void AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) override;
    // The force and its torque about the position join the accumulators; wakes the body. Short
    // forces are ignored.
    void AddForceAtPoint(int sub, const mVector3& point, const mVector3& force) override;
    uint32_t GetCollisionMask() const override { return m_nCollisionMask; }
    // Every body gets the mask and its pairs are re-filed.
    void SetCollisionMask(uint32_t mask) override;
    // Every constraint re-anchors to its body's current transform.
    void ResetConstraints() override;
    // The box and position of the model in the world.
    virtual void GetWorldBounds(mBox& box, mVector3& position) = 0;

    // Appends a state for the collider body and its config.
    void AddState(eRigidBodyState* body, eSimulatedControllerConfig* config);
    eSimulatedState& GetState(int sub) { return m_state[sub]; }
    int GetNumStates() const { return m_state.GetSize(); }
    // The index as a sub-object of this controller; -1, warned of naming the user, past the states.
    int32_t CheckSubObject(uint32_t index, const char* user) const;
    int GetNumConstraints() const { return m_constraint.GetSize(); }
    eSimulatedConstraint* GetConstraint(int i) const { return m_constraint.GetAt(i); }
    int GetNumMotors() const { return m_motor.GetSize(); }
    eSimulatedMotor* GetMotor(int i) const { return m_motor.GetAt(i); }
    // The first state whose config's collider name is the name; -1 when none.
    int FindSubObject(const cName& name) const;
    // The first motor whose config's name is the name; -1 when none.
    int FindMotor(const cName& name) const;

    // Gravity (direction times g times the controller's scale), then buoyancy and drag from the
    // fluids the body reaches, for every awake body with mass.
    void ApplyForces(float dt, float gravity);
    // Apply of every constraint; the step never calls it.
    void ApplyConstraints(float dt);
    // Damped velocities plus the accumulated force and torque over dt; bodies outside every room stop.
    void IntegrateVelocity(float dt);
    // Force and torque of every state become zero.
    void ClearForces();
    // Moves and turns every awake body by its velocities over dt (displacement limited to the
    // shape's step limit, spin to MAX_SPIN_PER_SUBSTEP per substep), refits it and counts its
    // rest. A zero dt moves nothing.
    void IntegratePosition(float dt);
    // Local torque accumulator += torque unchanged; wakes the body.
    void AddLocalTorque(int sub, const mVector3& torque);
    // Some valid body is in a fluid.
    bool IsInFluid() const;
    // Puts every valid body to sleep, or wakes it.
    void SetAsleep(bool asleep);
    // Puts each valid awake body to sleep, or wakes each valid sleeping one; a body already in the
    // asked condition is left alone.
    void SetSleeping(bool sleeping);
    // Every valid body has the sleeping flag.
    bool AllAsleep() const;

    // Appended unless the table is full or a report of the same owner and handle is stored.
    void AddCollisionReport(const mVector3& point, const mVector3& normal, cBase* owner, cHandle handle,
                            int32_t subObject, float speed, float directness);
    void ClearCollisionReports() { m_nReports = 0; }
    int GetNumCollisionReports() const { return m_nReports; }
    const eCollisionReport& GetCollisionReport(int i) const { return m_reports[i]; }
    // A geom is leaving the world; nothing to forget here.
    void OnGeomRemoved(eGeom* geom);

    bool m_bNoGravity = false;
    // Set by the game while an animation drives the bodies; the step does not read it.
    bool m_bAnimationDriven = false;
    bool m_bAsleep = false;  // in the world's sleeping ring; kept by the world
    mVector3 m_vGravityDir;
    float m_fGravityScale = 1.0f;
    eSimulatedController* m_pNext = nullptr;  // the world's awake or sleeping ring
    eSimulatedController* m_pPrev = nullptr;

protected:
    // One awake state's position step (IntegratePosition's work inside a room); a zero dt moves
    // nothing, and its speed limit would divide by it.
    void IntegrateState(eSimulatedState& state, float dt, int substeps);
    // The valid state of the sub-object; null (asserting on an index outside the array) otherwise.
    eSimulatedState* FindState(int sub);
    const eSimulatedState* FindState(int sub) const;

    uint32_t m_nCollisionMask = 0;
    cArray<eSimulatedState> m_state;
    cBaseArray<eSimulatedConstraint> m_constraint{this};
    cBaseArray<eSimulatedMotor> m_motor{this};
    eCollisionReport m_reports[MAX_REPORTS];
    int32_t m_nReports = 0;

private:
    struct Record;

    // The template as a simulated template; null without one.
    eSimulatedControllerTemplate* GetSimulatedTemplate() const;
    // The template's gravity factor; 1 without a simulated template.
    float GetGravityFactor() const;
    // The constraints and motors of the template's configs.
    void CreateConstraints(cMemPool* pool, const eSimulatedControllerTemplate& source);
    void CreateMotors(cMemPool* pool, const eSimulatedControllerTemplate& source);
    // Every motor out of the world's ring.
    void UnlistMotors();
    // The buoyancy of the fluids the state's body reaches: its rooms' (their volumes, else their
    // linked dynamic fluids; the first that applies ends the search), then the world's dynamic
    // fluids (the first that applies ends it).
    void ApplyFluids(eSimulatedState& state, int sub, const mVector3& gravity);
    // Buoyancy and drag of one fluid on the body; false when the body does not reach into it.
    bool ApplyBuoyancy(const mMatrix4& fluidTransform, const eFluidVolume& fluid, const mVector3& gravity,
                       eSimulatedState& state, int sub);
    // The drag of a flow of speed s along the unit direction over the area, at the point.
    void AddDrag(int sub, const mVector3& point, const mVector3& direction, float coefficient, float area,
                 float speedSq, float density);

    static ModelHooks s_modelHooks;
};
