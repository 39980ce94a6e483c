#include "eengine/ephysics/esimulatedstate.h"

#include "ccore/cdynamiccast.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimulatedcontroller.h"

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
    nSleepCounter = resting ? nSleepCounter + 1 : 0;
}

void eSimulatedState::Sleep() {
    if (!IsValid()) return;
    pBody->SetFlags(RBSF_SLEEPING, 0);
    pBody->RelistPairs();
    pBody->vLinearVelocity = mVector3::Zero();
    pBody->vAngularVelocity = mVector3::Zero();
    eSimulatedController* controller = GetController();
    if (controller) controller->ClearCollisionReports();
    Refile(controller);
}

void eSimulatedState::WakeBody() {
    pBody->SetFlags(0, RBSF_SLEEPING);
    pBody->RelistPairs();
    Refile(GetController());
    nSleepCounter = 0;
}

namespace {

// One body of a wake walk: its state, the pair of its ring being looked at and how far that
// pair has got.
struct WakeFrame {
    enum Stage : uint8_t {
        PAIR_NEW,      // not looked at
        PAIR_COLLIDE,  // stamped in the running substep: its sleeping partner wakes, then it collides
        PAIR_SPREAD,   // collided, or not to be: the wake spreads to its partner
        PAIR_DONE,
    };
    eSimulatedState* pState;
    eCollisionPair* pPair;
    Stage nStage;
};

// A stack of walk frames: a few inline, more from the heap for a large sleeping pile.
class WakeStack {
public:
    WakeStack() = default;
    WakeStack(const WakeStack&) = delete;
    WakeStack& operator=(const WakeStack&) = delete;
    ~WakeStack() { delete[] m_pHeap; }

    void Push(eSimulatedState* state) {
        if (m_nSize == m_nCapacity) Grow();
        Data()[m_nSize++] = {state, state->pBody->pFirstPair, WakeFrame::PAIR_NEW};
    }
    void Pop() { --m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    WakeFrame& Top() { return Data()[m_nSize - 1]; }

private:
    static constexpr int INLINE = 32;
    WakeFrame* Data() { return m_pHeap ? m_pHeap : m_inline; }
    void Grow() {
        WakeFrame* bigger = new WakeFrame[size_t(m_nCapacity) * 2];
        for (int i = 0; i < m_nSize; ++i) bigger[i] = Data()[i];
        delete[] m_pHeap;
        m_pHeap = bigger;
        m_nCapacity *= 2;
    }

    WakeFrame m_inline[INLINE];
    WakeFrame* m_pHeap = nullptr;
    int m_nSize = 0;
    int m_nCapacity = INLINE;
};

}  // namespace

void eSimulatedState::Wake() {
    if (!IsValid()) return;
    // Inside a substep each pair collides into the running table at once; the stamp keeps the
    // step's own pass from colliding it again.
    ePhysics* physics = ePhysics::Get();
    eSolverTable* table = physics && physics->IsInStep() ? physics->GetSolverTable() : nullptr;
    const uint16_t stamp = ePhysics::GetStepStamp();
    // Depth first through the pairs with contacts, as a recursion would go, but on a stack of its
    // own: a woken pile reaches one level per body. A pair's own collide would wake its sleeping
    // partner, and that partner's whole walk, before its shapes collide; the walk does the same
    // here, so that waking in a substep does not recurse either.
    WakeStack stack;
    WakeBody();
    stack.Push(this);
    while (!stack.IsEmpty()) {
        WakeFrame& frame = stack.Top();
        eRigidBodyState* body = frame.pState->pBody;
        eCollisionPair* pair = frame.pPair;
        if (!pair) {
            stack.Pop();
            continue;
        }
        if (frame.nStage == WakeFrame::PAIR_NEW)
            frame.nStage = table && pair->TakeStamp(stamp) ? WakeFrame::PAIR_COLLIDE : WakeFrame::PAIR_SPREAD;
        if (frame.nStage == WakeFrame::PAIR_COLLIDE) {
            if (eSimulatedState* partner = pair->GetSleepingPartner()) {
                partner->WakeBody();
                stack.Push(partner);
                continue;
            }
            pair->CollideShapes(table);
            frame.nStage = WakeFrame::PAIR_SPREAD;
        }
        if (frame.nStage == WakeFrame::PAIR_SPREAD) {
            frame.nStage = WakeFrame::PAIR_DONE;
            eRigidBodyState* other = pair->pA == body ? pair->pB : pair->pA;
            if (pair->nConstraints > 0 && other && other->HasFlags(RBSF_SIMULATED) &&
                other->HasFlags(RBSF_SLEEPING)) {
                eSimulatedState* state = ePhysics::GetSimulatedState(other);
                if (state && state->IsValid()) {
                    state->WakeBody();
                    stack.Push(state);
                    continue;
                }
            }
        }
        eCollisionPair* next = body->GetNextPair(pair);
        frame.pPair = next == body->pFirstPair ? nullptr : next;
        frame.nStage = WakeFrame::PAIR_NEW;
    }
}
