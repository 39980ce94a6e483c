/*
 * Creates and destroys the one physics world and keeps its controllers in two rings, awake and
 * asleep. The world, its broadphase, solver table and collision constraints live in one fixed pool
 * that Create sizes up front from the configured limits. Destroy takes them down in an order that
 * lets each part still reach what it depends on. A controller's m_bAsleep tells which ring it is
 * in, and null links mean that it is in neither.
 */
#include "eengine/ephysics.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cmemallocator.h"
#include "ccore/csourcepath.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ecollisionconstraint.h"
#include "eengine/eengineconfig.h"
#include "eengine/esimulatedcontroller.h"

ePhysics* ePhysics::s_pInstance = nullptr;
cStaticMemPool* ePhysics::s_pPool = nullptr;

namespace {
// Room for the pool allocator's block tags, the alignment of each carved store and the headroom
// that keeps the pool below its high-water warning.
constexpr uint32_t POOL_OVERHEAD = 16384;

// Raw storage for the pool object itself: Create builds it here with placement new, so its
// destructor has to be called by hand and the memory is not freed.
alignas(cStaticMemPool) unsigned char s_poolStorage[sizeof(cStaticMemPool)];
}  // namespace

ePhysics::ePhysics(int nodeCount, int pairCount, int rowCount, cMemPool* pool)
    : m_broadphase(nodeCount, pairCount, pool), m_solverTable(rowCount, pool) {}

uint32_t ePhysics::GetMemorySize(int nodeCount, int pairCount, int constraintCount, int rowCount) {
    const uint32_t used = uint32_t(sizeof(ePhysics)) + eBroadphase::GetMemorySize(nodeCount, pairCount) +
                          eCollisionConstraint::GetMemorySize(constraintCount) +
                          eSolverTable::GetMemorySize(rowCount);
    // Adds a sixteenth and a fixed reserve: 1,600,000 bytes used give 1,600,000 + 100,000 + 16,384
    // = 1,716,384. A new store carved from the pool must be added to the sum above.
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
    const int rows = s_nSolverRows;
    s_pPool =
        new (s_poolStorage) cStaticMemPool("Physics Pool", GetMemorySize(nodes, pairs, constraints, rows), 0);
    void* block = s_pPool->GetAllocator()->Alloc(sizeof(ePhysics), alignof(ePhysics), cSOURCE_FILE, __LINE__);
    // Without room for the world the pool is taken down again, so both statics are null and Create
    // may be tried once more.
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
    // Cleared first, so that code run by the destructor no longer finds a world that is half gone.
    s_pInstance = nullptr;
    physics->~ePhysics();
    cMemFree(physics);
    // After the world: its pairs hand their constraints back first.
    eCollisionConstraint::DestroyPool();
    // The pool goes last, because the world and the constraints lie in its memory.
    s_pPool->~cStaticMemPool();
    s_pPool = nullptr;
}

// The ring is circular, so the slot before the head is its end: adding C to A, B gives A, B, C
// with A still the head. The controller must not be in a ring already, as its links are
// overwritten.
void ePhysics::Link(eSimulatedController*& head, eSimulatedController* controller) {
    if (!head) {
        controller->m_pNext = controller->m_pPrev = controller;
        head = controller;
        return;
    }
    controller->m_pNext = head;
    controller->m_pPrev = head->m_pPrev;
    head->m_pPrev->m_pNext = controller;
    head->m_pPrev = controller;
}

void ePhysics::Unlink(eSimulatedController*& head, eSimulatedController* controller) {
    if (controller->m_pNext == controller) {
        head = nullptr;
    } else {
        controller->m_pPrev->m_pNext = controller->m_pNext;
        controller->m_pNext->m_pPrev = controller->m_pPrev;
        if (head == controller) head = controller->m_pNext;
    }
    // Null links mark a controller as outside both rings; RemoveSimulatedController and
    // UpdateSimulatedList test for that.
    controller->m_pNext = controller->m_pPrev = nullptr;
}

void ePhysics::AddSimulatedController(eSimulatedController* controller) {
    // Recorded at the time of linking. It must not change while the controller is linked, or
    // Unlink would be given the wrong head.
    controller->m_bAsleep = controller->AllAsleep();
    Link(controller->m_bAsleep ? m_pFirstSleepingController : m_pFirstController, controller);
}

void ePhysics::RemoveSimulatedController(eSimulatedController* controller) {
    if (!controller->m_pNext) return;
    Unlink(controller->m_bAsleep ? m_pFirstSleepingController : m_pFirstController, controller);
}

void ePhysics::UpdateSimulatedList(eSimulatedController* controller) {
    // A controller that left the simulation stays out of it, whatever its bodies do.
    if (!controller->m_pNext || controller->AllAsleep() == controller->m_bAsleep) return;
    // Removal must come first, since it uses the old m_bAsleep to find the ring; adding then
    // stores the new state.
    RemoveSimulatedController(controller);
    AddSimulatedController(controller);
}
