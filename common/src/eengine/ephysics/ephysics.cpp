/*
 * Runs the rigid body world: Create builds it inside its own static pool, Update advances it, and
 * Destroy tears it down in reverse order. Update lets the bipeds move first, then cuts the frame
 * into equal substeps that collide, integrate velocities, solve, integrate positions and put
 * resting islands to sleep. Controllers, motors and bipeds are linked into intrusive rings that
 * the world does not own, and a null m_pNext marks an object as unregistered. Contacts reported
 * from outside wait in a small queue until the next collision pass turns them into pair contacts.
 */
#include "eengine/ephysics/ephysics.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmemallocator.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/csourcepath.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ecollisionconstraint.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedmotor.h"
#include "eengine/ephysics/esolvertable.h"

ePhysics* ePhysics::s_pInstance = nullptr;
cStaticMemPool* ePhysics::s_pPool = nullptr;
// Advanced once per substep. Destroy does not reset it, so a later world goes on counting from the
// old value.
uint16_t ePhysics::s_nStepStamp = 0;

namespace {
// Room for the pool allocator's block tags, the alignment of each carved store and the headroom
// that keeps the pool below its high-water warning.
constexpr uint32_t POOL_OVERHEAD = 16384;
// External contacts at points this close in every component are one contact.
constexpr float PENDING_CONTACT_TOLERANCE = 1e-5f;

// Raw bytes for the pool object, which Create constructs with placement new and Destroy ends with
// an explicit destructor call, so its lifetime follows the world and not program start and exit.
alignas(cStaticMemPool) unsigned char s_poolStorage[sizeof(cStaticMemPool)];

// The intrusive circular rings: appending inserts before the head, removing the head makes its
// successor the head, removing the only member empties the ring.
template <typename T>
void RingAppend(T*& head, T* item) {
    // A lone member links to itself, so even then its m_pNext is non-null and shows that it is in
    // a ring.
    if (!head) {
        head = item->m_pNext = item->m_pPrev = item;
        return;
    }
    // The old tail is reached through head->m_pPrev, so that link is overwritten last. Appending D
    // to A, B, C gives D.next = A, D.prev = C, C.next = D and finally A.prev = D.
    item->m_pNext = head;
    item->m_pPrev = head->m_pPrev;
    head->m_pPrev->m_pNext = item;
    head->m_pPrev = item;
}

// The item must be a member of the ring that head belongs to. Given another ring's head, the
// unlinking would still work but the real head could go on pointing at the removed item.
template <typename T>
void RingRemove(T*& head, T* item) {
    if (item->m_pNext == item) {
        if (head == item) head = nullptr;
    } else {
        item->m_pPrev->m_pNext = item->m_pNext;
        item->m_pNext->m_pPrev = item->m_pPrev;
        if (head == item) head = item->m_pNext;
    }
    // Null links are what the add and remove methods test to tell whether an object is registered.
    item->m_pNext = item->m_pPrev = nullptr;
}

// Unlinks every member, leaving the ring empty.
template <typename T>
void RingClear(T*& head) {
    while (head) RingRemove(head, head);
}

// Calls f for each member from the head around. Members f appends (before the head) are reached
// too; when f unlinks a member the walk stops at the ring's current head.
template <typename T, typename F>
void RingForEach(T* const& head, F f) {
    // The successor is read before f runs, because RingRemove nulls the links of an item that f
    // unlinks.
    for (T* item = head; item;) {
        T* next = item->m_pNext;
        f(item);
        if (!next || next == head) break;
        item = next;
    }
}

bool SamePoint(const mVector3& a, const mVector3& b) {
    for (int i = 0; i < 3; ++i)
        if (mAbs(a[i] - b[i]) > PENDING_CONTACT_TOLERANCE) return false;
    return true;
}

// The island partner of the body through the pair, null when there is none to visit.
eRigidBodyState* IslandPartner(const eCollisionPair* pair, const eRigidBodyState* body) {
    // Only simulated bodies carry an island onward, so two stacks resting on the same unsimulated
    // body stay separate islands. When pA is the partner, pB is the body itself and needs no look.
    if (pair->pA != body && pair->pA->HasFlags(RBSF_SIMULATED))
        return pair->pA->HasFlags(RBSF_VISITED) ? nullptr : pair->pA;
    eRigidBodyState* b = pair->pB;
    if (b && b != body && b->HasFlags(RBSF_SIMULATED) && !b->HasFlags(RBSF_VISITED)) return b;
    return nullptr;
}

}  // namespace

ePhysics::ePhysics(int nodeCount, int pairCount, int rowCount, cMemPool* pool)
    : m_broadphase(nodeCount, pairCount, pool), m_solverTable(rowCount, pool) {}

ePhysics::~ePhysics() {
    // clang-format off
    cASSERT(m_pFirstController == NULL);
    // clang-format on
    // Controllers, motors and bipeds outlive the world; none may keep links into its rings.
    for (eSimulatedController* ring : {m_pFirstController, m_pFirstSleepingController})
        RingForEach(ring, [](eSimulatedController* c) { c->m_bAsleep = false; });
    // Besides emptying the rings this nulls the members' links, so the objects count as
    // unregistered and can be added to a later world.
    RingClear(m_pFirstController);
    RingClear(m_pFirstSleepingController);
    RingClear(m_pFirstMotor);
    RingClear(m_pFirstBiped);
}

uint32_t ePhysics::GetMemorySize(int nodeCount, int pairCount, int constraintCount, int rowCount) {
    const uint32_t used = uint32_t(sizeof(ePhysics)) + eBroadphase::GetMemorySize(nodeCount, pairCount) +
                          eCollisionConstraint::GetMemorySize(constraintCount) +
                          eSolverTable::GetMemorySize(rowCount);
    // Adds a sixteenth as slack and then the fixed overhead: 160000 bytes used give 160000 + 10000
    // + 16384 = 186384.
    return used + used / 16 + POOL_OVERHEAD;
}

ePhysics* ePhysics::Create() {
    // clang-format off
    cASSERT(s_pInstance == NULL);
    // clang-format on
    if (s_pInstance) return s_pInstance;
    const eConfigBase* config = eConfigBase::Instance();
    const int nodes = config ? config->m_nAabbTreeNodes : DEFAULT_TREE_NODES;
    const int pairs = config ? config->m_nCollisionPairs : DEFAULT_COLLISION_PAIRS;
    const int constraints = config ? config->m_nCollisionConstraints : DEFAULT_COLLISION_CONSTRAINTS;
    // The row capacity comes from a static and not from the config, so a change to it must be made
    // before Create to have an effect.
    const int rows = s_nSolverRows;
    s_pPool =
        new (s_poolStorage) cStaticMemPool("Physics Pool", GetMemorySize(nodes, pairs, constraints, rows), 0);
    void* block = s_pPool->GetAllocator()->Alloc(sizeof(ePhysics), alignof(ePhysics), cSOURCE_FILE, __LINE__);
    // Ending the pool here leaves s_poolStorage free for another Create to construct in.
    if (!block) {
        s_pPool->~cStaticMemPool();
        s_pPool = nullptr;
        return nullptr;
    }
    s_pInstance = new (block) ePhysics(nodes, pairs, rows, s_pPool);
    eCollisionConstraint::CreatePool(s_pPool, constraints);
    return s_pInstance;
}

void ePhysics::Destroy() {
    if (!s_pInstance) return;
    ePhysics* physics = s_pInstance;
    // Cleared before the destructor runs, so nothing called from there can reach the dying world
    // through s_pInstance.
    s_pInstance = nullptr;
    physics->~ePhysics();
    // The block belongs to s_pPool, so it must be returned while that pool still exists.
    cMemFree(physics);
    // After the world: its pairs hand their constraints back first.
    eCollisionConstraint::DestroyPool();
    s_pPool->~cStaticMemPool();
    s_pPool = nullptr;
}

void ePhysics::Update(cTime dt) {
    static cProfileGroup s_update("PhysicsUpdate");
    static cProfileGroup s_biped("BipedUpdate");
    static cProfileGroup s_simulated("SimulatedUpdate");
    cProfileScope scope(&s_update);
    // Contacts queued before this call are dropped; those queued from here on, for example during
    // the biped walk, last until the next Collision.
    m_nPendingContacts = 0;
    if (m_pFirstBiped) {
        cProfileScope bipeds(&s_biped);
        RingForEach(m_pFirstBiped, [&](eBipedController* b) { b->PhysicsBipedUpdate(dt, m_fGravity); });
    }
    // Sleeping controllers do not keep the simulation running. With no awake controller, motor,
    // queued contact or active pair, the substeps and the refit of sleeping bodies are both
    // skipped.
    if (!m_pFirstController && m_nPendingContacts == 0 && !m_pFirstMotor &&
        !m_broadphase.GetFirstActivePair())
        return;
    cProfileScope simulated(&s_simulated);
    // With m_nSubsteps at 2, a frame of 1/30 s is simulated as two steps of 1/60 s.
    const float h = dt.GetSeconds() / float(m_nSubsteps);
    // Done once per frame, ahead of the loop, so that reports can gather over the substeps.
    RingForEach(m_pFirstController, [](eSimulatedController* c) { c->ClearCollisionReports(); });
    m_bInStep = true;
    for (int i = 0; i < m_nSubsteps; ++i) {
        // The stamp skips 0 when it wraps: 65535 is followed by 1.
        if (++s_nStepStamp == 0) s_nStepStamp = 1;
        Step(h);
    }
    m_bInStep = false;
    RefitSleepingBodies();
}

// The order matters: collision fills the solver table, forces then change the velocities, the
// solver corrects those velocities, and positions move only with the corrected result. Sleeping is
// decided last, on the finished state.
void ePhysics::Step(float h) {
    static cProfileGroup s_collision("PhysicsUpdate_Collision");
    static cProfileGroup s_forces("PhysicsUpdate_ForcesVelocity");
    static cProfileGroup s_resolve("PhysicsUpdate_CollisionResolve");
    static cProfileGroup s_position("PhysicsUpdate_IntegratePosition");
    static cProfileGroup s_sleep("PhysicsUpdate_SleepObjects");
    eSolverTable* table = &m_solverTable;
    table->Clear();
    // Set only while a step runs; outside Step the pointer is null.
    m_pSolverTable = table;
    {
        cProfileScope scope(&s_collision);
        Collision(table);
    }
    {
        cProfileScope scope(&s_forces);
        ForcesVelocity(h);
    }
    {
        cProfileScope scope(&s_resolve);
        table->WarmStart();
        table->Solve(m_nIterations);
    }
    {
        cProfileScope scope(&s_position);
        IntegratePosition(h);
    }
    {
        cProfileScope scope(&s_sleep);
        SleepObjects();
    }
    m_pSolverTable = nullptr;
}

void ePhysics::ForcesVelocity(float h) {
    // Motors go first so that what they apply is there when the controllers integrate their
    // velocities in this same substep.
    RingForEach(m_pFirstMotor, [&](eSimulatedMotor* m) { m->Apply(h); });
    // A controller may fall asleep or wake while the ring is walked; each acts on its own states.
    RingForEach(m_pFirstController, [&](eSimulatedController* c) {
        c->ApplyForces(h, m_fGravity);
        c->IntegrateVelocity(h);
    });
}

void ePhysics::IntegratePosition(float h) {
    RingForEach(m_pFirstController, [&](eSimulatedController* c) {
        // Forces have already gone into the velocities by now; clearing them keeps them from
        // counting again in the next substep.
        c->ClearForces();
        c->IntegratePosition(h);
    });
}

void ePhysics::Collision(eSolverTable* table) {
    // Wake-ups append pairs before the head while the ring is walked; they are collided in turn.
    for (eCollisionPair* pair = m_broadphase.GetFirstActivePair(); pair;) {
        if (!pair->IsSeparated()) pair->Collide(s_nStepStamp, table);
        // Read after Collide, not before: if the last pair's collision appends new pairs, its
        // pNext then leads to them instead of back to the head.
        pair = pair->pNext;
        if (pair == m_broadphase.GetFirstActivePair()) break;
    }
    for (int i = 0; i < m_nPendingContacts; ++i) {
        const PendingContact& contact = m_pendingContacts[i];
        eCollisionPair* pair = m_broadphase.FindOrAddPair(contact.pBody, contact.pOther);
        if (!pair) continue;
        // The pair may hold the two bodies in either order, so the normal is turned to suit: (0,
        // 0, 1) is kept when the reporting body is pB and becomes (0, 0, -1) when it is pA.
        const mVector3 normal = pair->pA == contact.pBody ? -contact.vNormal : contact.vNormal;
        pair->AddExternalContact(contact.vPoint, normal, table);
        m_broadphase.Relist(pair);
    }
    // Emptied so that the following substeps do not add the same contacts again.
    m_nPendingContacts = 0;
}

void ePhysics::SleepObjects() {
    eCollisionPair* head = m_broadphase.GetFirstActivePair();
    if (!head) return;
    int seeds = 0;
    // The pairs are copied first so that the loop below does not depend on the active ring while
    // bodies fall asleep. Pairs past MAX_ISLAND_SEEDS start no island in this substep, though
    // their bodies can still be reached from other seeds.
    for (eCollisionPair* pair = head; seeds < MAX_ISLAND_SEEDS;) {
        m_islandSeeds[seeds++] = pair;
        pair = pair->pNext;
        if (pair == head) break;
    }
    for (int i = 0; i < seeds; ++i) {
        eCollisionPair* pair = m_islandSeeds[i];
        eRigidBodyState* seed = nullptr;
        if (pair->pA->HasFlags(RBSF_SIMULATED) && !pair->pA->HasFlags(RBSF_VISITED))
            seed = pair->pA;
        else if (pair->pB && pair->pB->HasFlags(RBSF_SIMULATED) && !pair->pB->HasFlags(RBSF_VISITED))
            seed = pair->pB;
        // Neither body is both simulated and unvisited, so there is no new island to start from
        // this pair.
        if (!seed) continue;
        VisitIsland(seed);
        // An island sleeps as a whole or not at all; one restless body keeps its neighbours awake.
        if (!m_bMaySleep) continue;
        for (int j = 0; j < m_nIslandStates; ++j) m_islandStates[j]->Sleep();
    }
    RingForEach(m_pFirstController, [](eSimulatedController* c) {
        for (int i = 0; i < c->GetNumStates(); ++i)
            if (eRigidBodyState* body = c->GetState(i).pBody) body->SetFlags(0, RBSF_VISITED);
    });
}

// Marks the body when it is pushed, so loops of touching bodies end and no body is stacked twice
// in a walk. A body without a simulated state, or with a sleep counter below SLEEP_COUNT, keeps
// the island awake. Bodies already asleep are walked through but not listed. The caller must
// ensure there is room on the stack.
void ePhysics::EnterIsland(eRigidBodyState* body, int& top) {
    eSimulatedState* state = GetSimulatedState(body);
    if (!state || state->nSleepCounter < SLEEP_COUNT) m_bMaySleep = false;
    body->SetFlags(RBSF_VISITED, 0);
    if (state && !body->HasFlags(RBSF_SLEEPING)) {
        // An island too large to list stays awake, since otherwise only part of it would be put to
        // sleep.
        if (m_nIslandStates < MAX_ISLAND_STATES)
            m_islandStates[m_nIslandStates++] = state;
        else
            m_bMaySleep = false;
    }
    m_islandStack[top++] = {body, body->pFirstPair};
}

void ePhysics::VisitIsland(eRigidBodyState* seed) {
    // Depth first with the order of a recursive walk: a partner is opened at once and its ring is
    // finished before the body's next pair is looked at.
    m_bMaySleep = true;
    m_nIslandStates = 0;
    int top = 0;
    EnterIsland(seed, top);
    while (top > 0) {
        IslandFrame& frame = m_islandStack[top - 1];
        eCollisionPair* pair = frame.pNext;
        if (!pair) {
            --top;
            continue;
        }
        eRigidBodyState* body = frame.pBody;
        // Advanced before the partner is pushed, so the frame resumes at the right pair. With
        // pairs P1 and P2, pNext goes P1, P2, then null once the ring returns to P1, and the next
        // pass pops the frame.
        frame.pNext = body->GetNextPair(pair);
        if (frame.pNext == body->pFirstPair) frame.pNext = nullptr;
        // Without constraints the pair does not tie its bodies together.
        if (pair->nConstraints == 0) continue;
        eRigidBodyState* partner = IslandPartner(pair, body);
        if (!partner) continue;
        // The partner cannot be examined at full depth, so the island is kept awake.
        if (top == MAX_ISLAND_STATES) {
            m_bMaySleep = false;
            continue;
        }
        EnterIsland(partner, top);
    }
}

// Handles at most two bodies per call to spread the cost over frames. The first flag tells the
// start at the head from the return to it.
void ePhysics::RefitSleepingBodies() {
    int refitted = 0;
    eSimulatedController* head = m_pFirstSleepingController;
    eSimulatedController* c = head;
    for (bool first = true; c && (first || c != head) && refitted < 2; first = false, c = c->m_pNext) {
        for (int i = 0; i < c->GetNumStates() && refitted < 2; ++i) {
            eRigidBodyState* body = c->GetState(i).pBody;
            // Skipping reduced bodies is what moves later calls on to others: five waiting bodies
            // take three calls, as 2, 2 and 1.
            if (!body || !body->HasFlags(RBSF_SLEEPING) || body->HasFlags(RBSF_REDUCEDVOLUME)) continue;
            body->ReduceVolume();
            ++refitted;
        }
    }
}

// Null for a body that no simulated controller drives or whose nSubObject lies outside the
// controller's states; EnterIsland then refuses sleep.
eSimulatedState* ePhysics::GetSimulatedState(const eRigidBodyState* body) {
    eSimulatedController* controller = DynamicCast<eSimulatedController>(body->pController);
    if (!controller || body->nSubObject >= controller->GetNumStates()) return nullptr;
    return &controller->GetState(body->nSubObject);
}

// The flag must name the ring the controller is in, because removal picks the ring by it. The
// controller must not be linked yet, as nothing here checks for that.
void ePhysics::AddSimulatedController(eSimulatedController* controller) {
    controller->m_bAsleep = controller->AllAsleep();
    RingAppend(controller->m_bAsleep ? m_pFirstSleepingController : m_pFirstController, controller);
}

void ePhysics::RemoveSimulatedController(eSimulatedController* controller) {
    if (!controller->m_pNext) return;
    RingRemove(controller->m_bAsleep ? m_pFirstSleepingController : m_pFirstController, controller);
}

void ePhysics::UpdateSimulatedList(eSimulatedController* controller) {
    // A controller that left the simulation stays out of it, whatever its bodies do.
    if (!controller->m_pNext || controller->AllAsleep() == controller->m_bAsleep) return;
    RemoveSimulatedController(controller);
    AddSimulatedController(controller);
}

void ePhysics::AddBiped(eBipedController* biped) {
    // clang-format off
    cASSERT(biped->m_pNext == NULL && biped->m_pPrev == NULL);
    // clang-format on
    if (biped->m_pNext || biped->m_pPrev) return;
    RingAppend(m_pFirstBiped, biped);
}

void ePhysics::RemoveBiped(eBipedController* biped) {
    // clang-format off
    cASSERT(biped->m_pNext != NULL && biped->m_pPrev != NULL);
    // clang-format on
    if (!biped->m_pNext || !biped->m_pPrev) return;
    RingRemove(m_pFirstBiped, biped);
}

void ePhysics::AddMotor(eSimulatedMotor* motor) {
    if (!motor->m_pNext) RingAppend(m_pFirstMotor, motor);
}

void ePhysics::RemoveMotor(eSimulatedMotor* motor) {
    if (motor->m_pNext) RingRemove(m_pFirstMotor, motor);
}

// Queues raw body pointers, so both bodies must live until Collision has used them. A full queue
// drops the contact. Only the point is compared for duplicates, so the first contact at a point
// wins whatever its bodies or normal.
void ePhysics::AddExternalContact(eRigidBodyState* body, eRigidBodyState* other, const mVector3& point,
                                  const mVector3& normal) {
    if (m_nPendingContacts >= MAX_PENDING_CONTACTS) return;
    for (int i = 0; i < m_nPendingContacts; ++i)
        if (SamePoint(m_pendingContacts[i].vPoint, point)) return;
    m_pendingContacts[m_nPendingContacts++] = {point, normal, body, other};
}

void ePhysics::OnGeomRemoved(eGeom* geom) {
    RingForEach(m_pFirstBiped, [&](eBipedController* b) { b->OnGeomRemoved(geom); });
    RingForEach(m_pFirstController, [&](eSimulatedController* c) { c->OnGeomRemoved(geom); });
    // Comes last, so the geom's static pairs still exist while the controllers are told.
    m_broadphase.RemoveStaticPairsOf(geom);
}
