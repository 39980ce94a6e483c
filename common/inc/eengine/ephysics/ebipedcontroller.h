#pragma once
// The physics controller that moves a walking character. It simulates nothing: once per frame, from
// the physics world's biped ring and before the substeps, PhysicsBipedUpdate sweeps one sphere-based
// movement collider of the character's dynamic model through the world (platform, walk and fall
// moves, each sliding) and writes the result into that collider's body. Contacts are re-shaped
// before the slide answers them: walkable ones (within the template's maximum slope) become flat
// floor, steeper ones vertical wall, so the character neither slides down walkable slopes nor climbs
// steep ones. Surfaces may be ignored (trigger), push like a conveyor, scale gravity or force a
// minimum fall speed; dynamic models that are neither simulated nor bipeds carry a character
// standing on them. The owner sets the desired velocity and orientation and the mode flags, and
// reads back the ground and falling state.
//
// Type "eBipedController", "BipedController", id 568, parent ePhysicsController, made by id
// (alignment 16). Record, version 1 (1 only) around the base record. Main thread, inside the
// physics step; the step's thread needs a stack well beyond the 288 KB of collision bins that each
// update keeps on it.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/ctime.h"
#include "eengine/ephysics/ebipedtouchlist.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class eBipedControllerConfig;
class eCollisionBins;
class eContactCollector;
class eGeom;
class eRigidBodyState;
class eShape;
class eSurface;
class mSphere;
struct eTriangleContact;

class eBipedController : public ePhysicsController {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int FACTORY_ALIGNMENT = 16;
    // Degrees of pitch off vertical below which a blocking contact is a plain wall, not a steep slope.
    static constexpr float STEEP_SLOPE_PITCH = 5.0f;
    // Segments this short or shorter are not swept.
    static constexpr float MIN_SWEEP = 0.001f;
    // Squared push-outs and total moves at most this are not applied.
    static constexpr float MIN_MOVE_SQ = 1.0000001e-6f;
    // Ground gaps below these count as standing (IsOnGround) and as not falling (IsFalling).
    static constexpr float GROUND_GAP = 0.001f;
    static constexpr float FALL_GAP = 0.002f;

    // What the biped asks of the world and its models (physics links neither); the models' start-up
    // installs them. Until then nothing is collected and no geom is a dynamic model.
    struct WorldHooks {
        // The static and dynamic infos within the sphere in the model's world, starting in its room,
        // ignoring the model and everything attached below it.
        void (*pCullSphere)(eGeom* model, uint32_t mask, const mSphere& sphere, eCollisionBins& bins);
        // The geom is exactly a dynamic model.
        bool (*pIsDynamicModel)(const eGeom* geom);
        // The active controller of a dynamic model.
        ePhysicsController* (*pPhysicsController)(eGeom* model);
        // Collider i's body and transform of a dynamic model; null and untouched outside them.
        eRigidBodyState* (*pColliderBody)(eGeom* model, int collider);
        void (*pColliderTransform)(eGeom* model, int collider, mMatrix4& out);
    };
    static void SetWorldHooks(const WorldHooks& hooks) { s_worldHooks = hooks; }
    static const WorldHooks& GetWorldHooks() { return s_worldHooks; }

    // One candidate movement collider: its body and config; valid when both are set.
    struct Collider {
        eRigidBodyState* pBody = nullptr;
        eBipedControllerConfig* pConfig = nullptr;
        bool IsValid() const { return pBody && pConfig; }
    };

    static cType* Type();

    // Gravity along (0, 0, -1), gravity and collision on, no ground, in no ring.
    explicit eBipedController(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field but the ring links.
    void CopyFrom(const cBase* source) override;
    // The base when asked; the template's mask and maximum slope (asserting a biped template); one
    // collider entry per config, its body the model's collider of the config's name (a missing one
    // is warned of and leaves the entry without a body). Without a template or model: no entries.
    void Initialize(cMemPool* pool, bool callBase) override;

    // The movement body handed to this controller, awake and masked, and the biped in the world's
    // ring. A shape below the mesh root is refused with a warning; an out-of-range index is logged.
    void AddToPhysics(eDynamicModel* model) override;
    // Drops the ground, gives the body back to the model and leaves the ring.
    void RemoveFromPhysics(eDynamicModel* model) override;
    // The geom's local-to-world while the body follows its model; otherwise the body's rotation with
    // the position that the body, set upright, puts the model's origin at. Left unchanged when there
    // is no usable movement collider.
    void GetModelTransform(mMatrix4& out, eDynamicModel* model) override;
    // Distance from the collider's origin down to the bottom of its shape; 0 without a collider.
    float GetBaseOffset() override;
    // The accessors below act on the movement body whatever the sub-object, and answer zeros when it
    // is not valid.
    // The body's linear velocity and no spin.
    void GetVelocity(int sub, mVector3& linear, mVector3& angular) override;
    // The body's linear velocity.
    void GetPointVelocity(int sub, const mVector3& point, mVector3& out) override;
    // 1 / mass (0 for a mass that is not positive and finite) and no inverse inertia.
    void GetInverseMass(int sub, float& inverseMass, mVector3& inverseInertia) override;
    void GetTransform(int sub, mMatrix4& out) override;
    void GetPosition(int sub, mVector3& out) override;
    // Moves the body and refits its tree node.
    void SetPosition(int sub, const mVector3& position) override;
    // Adds the linear part; the body never spins.
    void AddVelocity(int sub, const mVector3& linear, const mVector3& angular) override;
    // Ignored: the character moves only by its own sweeps.
    void AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) override;
    void AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) override;
    void AddForceAtPoint(int sub, const mVector3& point, const mVector3& force) override;
    // Drops the ground, the fall speed and the touches.
    void OnReset() override;
    uint32_t GetCollisionMask() const override { return m_collisionMask; }
    // The mask for the queries and for every valid collider body (their tree boxes refitted).
    void SetCollisionMask(uint32_t mask) override;

    // One frame's move of dt under the gravity magnitude; nothing for a zero step.
    virtual void PhysicsBipedUpdate(const cTime& dt, float gravity);
    // The physics world's notice that a geom leaves the world: ForgetGround.
    virtual void OnGeomRemoved(eGeom* geom);

    // Switches the movement collider, moving the new body by the offset; false (logged) for an index
    // outside the entries, an invalid current entry or a current shape below the mesh root.
    bool SetCollider(int index, const mVector3& offset);
    // Turning alignment off restores the gravity direction (0, 0, -1).
    void SetAlignToGround(bool align);
    // Ground set, within GROUND_GAP of it, and not another biped's model.
    bool IsOnGround() const;
    // Not within FALL_GAP of ground, falling, and not held by a steep slope.
    bool IsFalling() const;
    // Not on the ground, falling, and against a steep slope or on a special surface.
    bool IsFallingInContact() const;
    // Forgets the ground when it is the geom.
    void ForgetGround(eGeom* geom);
    // The movement shape's world box and the body's position; empty and zero without one.
    void GetWorldBounds(mBox& box, mVector3& position);

    const Collider* GetMovementCollider() const;
    int GetNumColliders() const { return m_colliders.GetSize(); }
    const Collider& GetCollider(int i) const { return m_colliders[i]; }
    const eBipedTouchList& GetTouched() const { return m_touched; }

    int32_t m_nCollider = 0;
    bool m_bNoGravity = false;
    bool m_bFreeMove = false;
    mVector3 m_vGravityDir = mVector3(0.0f, 0.0f, -1.0f);
    bool m_bOnSteepSlope = false;
    bool m_bOnSpecialSurface = false;
    eSurface* m_pSpecialSurface = nullptr;
    bool m_bGroundGapValid = false;
    float m_fGroundGap = 0.0f;
    eGeom* m_pGround = nullptr;
    int32_t m_nGroundSub = 0;
    mMatrix4 m_mGroundTransform = mMatrix4::Identity();
    float m_fFallSpeed = 0.0f;
    mVector3 m_vVelocity = mVector3::Zero();
    mMatrix3 m_mOrientation = mMatrix4::Identity();
    bool m_bAlignToGround = false;
    mVector3 m_vSurfaceVelocity = mVector3::Zero();
    mVector3 m_vGroundNormal = mVector3::Zero();
    float m_fMaxSlope = 0.0f;
    uint32_t m_collisionMask = 0;

    eBipedController* m_pNext = nullptr;  // the world's biped ring
    eBipedController* m_pPrev = nullptr;

private:
    struct Record;
    // What one frame's moves share.
    struct Frame;

    static void OnTouchContacts(eContactCollector* collector, void* userData,
                                const eTriangleContact* contacts, int count);
    static void OnSlideContacts(eContactCollector* collector, void* userData,
                                const eTriangleContact* contacts, int count);
    static void OnGroundProbeContacts(eContactCollector* collector, void* userData,
                                      const eTriangleContact* contacts, int count);

    // The valid entry at m_nCollider; logs an index outside the entries when asked.
    Collider* GetEntry(bool logIndex);
    // The entry when its shape hangs from the mesh root; warns with the text given otherwise.
    Collider* GetRootEntry(const char* warning);
    // Gives the body to this controller as a biped, warning of a shape that is not round.
    void TakeBody(eRigidBodyState& body);
    void ReleaseBody(eRigidBodyState& body);

    using ContactFunc = void (*)(eContactCollector* collector, void* userData,
                                 const eTriangleContact* contacts, int count);

    // The frame's moves, in order: platform, embedding, walk, fall, and the ground probe.
    void RunMoves(Frame& frame, const mVector3& platform, const mVector3& walk, float gravity);
    // Gravity (scaled by a special surface) added over the step, at least its minimum fall speed.
    void UpdateFallSpeed(float dt, float gravity);
    // The platform's displacement and turn since the ground was last touched.
    void GetGroundMotion(const eRigidBodyState& body, mVector3& displacement, mMatrix4& turn) const;
    // A rising platform lifts the walk no higher than the probed gap allows.
    void ClampToGroundGap(mVector3& platform, mVector3& walk);
    void SweepMove(Frame& frame, eGeom* ignore2, int ignore2Sub, const mVector3& start, const mVector3& delta,
                   mVector3& out, uint32_t flags, ContactFunc callback);
    void ResolveEmbedding(Frame& frame, const mVector3& position, mVector3& out);
    // Sweeps down by the shape's radius for ground when no move found it.
    void ProbeGround(Frame& frame, const mVector3& position);
    void Commit(eRigidBodyState& body, const mVector3& position, const mVector3& fall, const mMatrix4& turn,
                float dt);
    // The walkable-contact rule shared by the slide and the probe; false for a wall.
    bool TakeGround(const eTriangleContact& contact);
    void TakeConveyor(const eTriangleContact& contact, const eSurface& surface);
    void SlideContact(const eTriangleContact& contact);
    // The ground is a dynamic model whose active controller is a biped.
    bool IsGroundABiped() const;

    static inline WorldHooks s_worldHooks = {};

    cArray<Collider> m_colliders;
    eBipedTouchList m_touched;
};
