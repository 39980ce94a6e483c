/*
 * Decides when a simulated body rests and carries out its changes between sleeping and awake. Both
 * Sleep and Wake change the flag first, then list the pairs again and have the world refile the
 * controller, since those steps depend on the new state. Waking also spreads to sleeping bodies in
 * contact.
 */
#include "eengine/esimulatedstate.h"

#include "ccore/cdynamiccast.h"
#include "eengine/ecollisionpair.h"
#include "eengine/ephysics.h"
#include "eengine/erigidbodystate.h"
#include "eengine/esimulatedcontroller.h"

namespace {

// The world re-files the body's controller between its awake and sleeping rings.
void Refile(eSimulatedController* controller) {
    ePhysics* physics = ePhysics::Get();
    if (physics && controller) physics->UpdateSimulatedList(controller);
}

}  // namespace

bool eSimulatedState::IsAwake() const { return IsValid() && !pBody->HasFlags(RBSF_SLEEPING); }

eSimulatedController* eSimulatedState::GetController() const {
    return pBody ? DynamicCast<eSimulatedController>(pBody->pController) : nullptr;
}

void eSimulatedState::UpdateSleepCounter() {
    const bool resting = pBody->vLinearVelocity.Length() < SLEEP_LINEAR_SPEED &&
                         pBody->vAngularVelocity.Length() < SLEEP_ANGULAR_SPEED &&
                         !pBody->HasFlags(RBSF_NEVERSLEEP);
    // A single call at speed starts the count again from 0.
    nSleepCounter = resting ? nSleepCounter + 1 : 0;
}

void eSimulatedState::Sleep() {
    if (!IsValid()) return;
    pBody->SetFlags(RBSF_SLEEPING, 0);
    pBody->RelistPairs();
    pBody->vLinearVelocity = mVector3::Zero();
    pBody->vAngularVelocity = mVector3::Zero();
    eSimulatedController* controller = GetController();
    // Reports belong to the whole controller, so one body falling asleep clears those of its
    // siblings too.
    if (controller) controller->ClearCollisionReports();
    Refile(controller);
}

// The sleeping flag is cleared before the neighbours are visited. That ends the recursion: a
// neighbour woken from here finds this body already awake and doesn't wake it again.
void eSimulatedState::Wake() {
    if (!IsValid()) return;
    pBody->SetFlags(0, RBSF_SLEEPING);
    pBody->RelistPairs();
    Refile(GetController());
    nSleepCounter = 0;
    // Inside a substep each pair collides into the running table at once; the stamp keeps the
    // step's own pass from colliding it again.
    ePhysics* physics = ePhysics::Get();
    eSolverTable* table = physics && physics->IsInStep() ? physics->GetSolverTable() : nullptr;
    for (eCollisionPair* pair = pBody->pFirstPair; pair;) {
        if (table) pair->Collide(ePhysics::GetStepStamp(), table);
        eRigidBodyState* other = pair->pA == pBody ? pair->pB : pair->pA;
        // Only a pair with constraints passes the waking on; bodies that are merely near each
        // other stay asleep.
        if (pair->nConstraints > 0 && other && other->HasFlags(RBSF_SIMULATED) &&
            other->HasFlags(RBSF_SLEEPING)) {
            if (eSimulatedState* state = ePhysics::GetSimulatedState(other)) state->Wake();
        }
        pair = pBody->GetNextPair(pair);
        // The pairs may form a ring, so the walk ends on returning to the first one as well as on
        // null.
        if (pair == pBody->pFirstPair) break;
    }
}
