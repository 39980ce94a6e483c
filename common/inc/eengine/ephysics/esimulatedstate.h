#pragma once
// One simulated collider of a simulated controller: the force and torque gathered for the running
// substep, the body and its config, and how many substeps in a row the body has been at rest. The
// world's island search and sleep pass read it through the controller. A state is valid when both
// body and config are set; every operation skips invalid states.

#include <cstdint>

#include "mmath/mvector3.h"

class eRigidBodyState;
class eSimulatedController;
class eSimulatedControllerConfig;

struct alignas(16) eSimulatedState {
    // Speeds below which a substep counts as at rest, and the substeps at rest an island needs.
    static constexpr float SLEEP_LINEAR_SPEED = 0.05f;
    static constexpr float SLEEP_ANGULAR_SPEED = 0.02f;
    static constexpr int SLEEP_SUBSTEPS = 4;

    bool IsValid() const { return pBody && pConfig; }
    // Valid and its body not asleep.
    bool IsAwake() const;
    // The simulated controller of the body; null without one.
    eSimulatedController* GetController() const;

    // One more substep at rest when both speeds are below the sleep speeds and the body may sleep;
    // otherwise back to 0.
    void UpdateSleepCounter();
    // Sleeping flag set, pairs re-filed, velocities zeroed, the controller's reports emptied and the
    // controller re-filed between the world's awake and sleeping lists.
    void Sleep();
    // Sleeping flag cleared, pairs re-filed, the controller re-filed, the counter reset; then every
    // sleeping simulated body that touches this one through a pair with contacts wakes too (depth
    // first, on a stack of its own rather than the thread's).
    void Wake();
    // The first half of Wake for this body alone.
    void WakeBody();

    mVector3 vForce = mVector3::Zero();   // world frame
    mVector3 vTorque = mVector3::Zero();  // body frame
    eRigidBodyState* pBody = nullptr;
    eSimulatedControllerConfig* pConfig = nullptr;
    int32_t nSleepCounter = 0;
};
