#pragma once
// The simulated controller of a model that is physically one rigid body: its template has exactly
// one config and the controller one state. It hands that body to the simulation with the flags the
// config asks for (0x1 reports collisions, 0x2 touches triggers, 0x100 never sleeps and starts
// awake), puts the model where the body is and reports the body's bounds. A template with another
// count of configs skips these steps; a collider below the mesh root is warned of and left alone.
//
// Type "eRigidBodyController", "RigidBodyController", id 564, parent eSimulatedController, made by
// id. Record, version 1 (1 only) around the simulated controller's record.

#include <cstdint>

#include "eengine/ephysics/esimulatedcontroller.h"

class eRigidBodyController : public eSimulatedController {
public:
    static cType* Type();

    explicit eRigidBodyController(cBase* owner = nullptr) : eSimulatedController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The gravity settings, the mask and the states' records; the bodies stay this controller's own
    // (none until it is initialised), never the source's.
    void CopyFrom(const cBase* source) override;

    // The body's mask and flags from the config, the body handed to this controller as simulated,
    // zero velocities and a fresh tree box; then the simulated controller's add.
    void AddToPhysics(eDynamicModel* model) override;
    // The body's mask cleared and its report, trigger and never-sleep flags, the body back to the
    // model's state controller; then the simulated controller's remove.
    void RemoveFromPhysics(eDynamicModel* model) override;
    // The geom's local-to-world for a body that follows its model; otherwise the inverse of the
    // shape's offset followed by the body's transform. Left as it was when skipped.
    void GetModelTransform(mMatrix4& out, eDynamicModel* model) override;
    // The shape's box at the body's transform and the body's position; empty and zero when skipped.
    void GetWorldBounds(mBox& box, mVector3& position) override;

private:
    struct Record;

    // The one valid state when the template has one config and the shape is at the mesh root
    // (otherwise warned of); null when the steps are skipped.
    eSimulatedState* GetRootState();
    // As many states as the source's, each its record on this controller's body of that index.
    void CopyStates(const eRigidBodyController& other);
};
