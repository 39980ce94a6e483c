#pragma once
// Lets the physics simulation move its entity: while it is the primary controller of an active
// entity the model's rigid-body physics controller is active and the entity follows the bodies
// after each physics step. Animations may push the first body along their root motion, a path is
// still advanced, and the collisions of the step raise the touched surfaces' "OnTouchedRigidBody".
//
// Type "gcRigidBodyController", "Rigid Body Controller", id 323, parent gcEntityController.
// Record, version 1 only: the base controller block.

#include <cstdint>

#include "gcgamecore/gcentity/gcentitycontroller.h"

class eSimulatedController;

class gcRigidBodyController : public gcEntityController {
public:
    static constexpr uint32_t VERSION = 1;
    // Configuration flags: the bodies follow the animation (the simulated controller's switch), and
    // the animation's root motion and root rotation push the first body.
    static constexpr int32_t CONFIG_ANIMATION_DRIVEN = 0x1;
    static constexpr int32_t CONFIG_ROOT_MOTION = 0x10;
    static constexpr int32_t CONFIG_ROOT_ROTATION = 0x20;

    static cType* Type();

    explicit gcRigidBodyController(cBase* owner = nullptr) : gcEntityController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void Move(cTime dt) override;
    void PostPhysicsMove(cTime dt) override;
    // A presence bit for an active simulated controller; then the entity's matrix, the body
    // count and each body's transform, velocities and sleeping flag. Vectors are quantised on a
    // partial pass and raw floats on a full one.
    void WriteNetState(cBitStreamWriter& writer, bool full) override;
    // What WriteNetState wrote, read back with the encoding of the pass (snap is set on full
    // passes): the entity snaps to the matrix (velocity kept) and each body the controller has
    // takes its state. Non-finite values leave that body (or the entity) as it was.
    void ReadNetState(cBitStreamReader& reader, bool snap) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnBecomePrimary() override;
    void OnNoLongerPrimary() override;

    // The model's active physics controller when it is a simulated one; null otherwise.
    eSimulatedController* GetSimulatedController() const;

private:
    struct Record;
};
