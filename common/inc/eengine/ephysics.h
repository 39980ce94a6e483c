#pragma once
// The physics world: one per game, made as the last start-up step and destroyed as the first
// shutdown step. It and all its tree nodes and pairs live in the static pool "Physics Pool",
// reserved once from the engine configuration's capacities. Main thread only.

#include <cstdint>

#include "eengine/ebroadphase.h"
#include "eengine/esolvertable.h"

class cStaticMemPool;
class eSimulatedController;

class ePhysics {
public:
    // The capacities when no engine configuration is live.
    static constexpr int DEFAULT_TREE_NODES = 500;
    static constexpr int DEFAULT_COLLISION_PAIRS = 1000;
    static constexpr int DEFAULT_COLLISION_CONSTRAINTS = 1000;

    // Makes the pool and the world in it (asserting that none exists); the world.
    static ePhysics* Create();
    // Destroys the world and its pool; nothing when there is none.
    static void Destroy();
    // The world; null outside Create and Destroy.
    static ePhysics* Get() { return s_pInstance; }
    // Bytes of the pool for the capacities: the world, its stores, the collision constraints, the
    // solver rows and the pool's own overhead.
    static uint32_t GetMemorySize(int nodeCount, int pairCount,
                                  int constraintCount = DEFAULT_COLLISION_CONSTRAINTS,
                                  int rowCount = eSolverTable::DEFAULT_CAPACITY);
    // Rows of the solver table that the next Create carves (at least 1); large scenes raise it.
    static void SetSolverRowCapacity(int rows) { s_nSolverRows = rows > 1 ? rows : 1; }
    static int GetSolverRowCapacity() { return s_nSolverRows; }

    eBroadphase& GetBroadphase() { return m_broadphase; }

    // The simulation's settings and its rings of simulated controllers.
    static constexpr int DEFAULT_SUBSTEPS = 2;
    static constexpr int DEFAULT_ITERATIONS = 10;
    static constexpr float DEFAULT_GRAVITY = 9.8f;
    int GetSubsteps() const { return m_nSubsteps; }
    int GetIterations() const { return m_nIterations; }
    int GetExtraIterations() const { return m_nExtraIterations; }
    float GetGravity() const { return m_fGravity; }
    // Each count is kept at least 1; the gravity magnitude is stored as given.
    void SetSubsteps(int n) { m_nSubsteps = n > 1 ? n : 1; }
    void SetIterations(int n) { m_nIterations = n > 1 ? n : 1; }
    void SetExtraIterations(int n) { m_nExtraIterations = n > 1 ? n : 1; }
    void SetGravity(float g) { m_fGravity = g; }
    // The live world's substeps and gravity; the defaults without one.
    static int GetCurrentSubsteps() { return s_pInstance ? s_pInstance->m_nSubsteps : DEFAULT_SUBSTEPS; }
    static float GetCurrentGravity() { return s_pInstance ? s_pInstance->m_fGravity : DEFAULT_GRAVITY; }
    // Appends the controller to the sleeping ring when all its bodies sleep, else to the awake ring.
    void AddSimulatedController(eSimulatedController* controller);
    // Unlinks the controller from the ring its asleep byte names; nothing when it is in none.
    void RemoveSimulatedController(eSimulatedController* controller);
    // Moves the controller to the other ring when its bodies' sleep no longer matches its byte.
    void UpdateSimulatedList(eSimulatedController* controller);
    eSimulatedController* GetFirstController() const { return m_pFirstController; }
    eSimulatedController* GetFirstSleepingController() const { return m_pFirstSleepingController; }
    // True while the substep loop runs; the running substep's table (null outside a substep).
    bool IsInStep() const { return m_bInStep; }
    eSolverTable* GetSolverTable() const { return m_pSolverTable; }

private:
    ePhysics(int nodeCount, int pairCount, int rowCount, cMemPool* pool);

    static void Link(eSimulatedController*& head, eSimulatedController* controller);
    static void Unlink(eSimulatedController*& head, eSimulatedController* controller);

    int32_t m_nSubsteps = DEFAULT_SUBSTEPS;
    int32_t m_nIterations = DEFAULT_ITERATIONS;
    int32_t m_nExtraIterations = DEFAULT_ITERATIONS;
    eSimulatedController* m_pFirstController = nullptr;
    eSimulatedController* m_pFirstSleepingController = nullptr;
    float m_fGravity = DEFAULT_GRAVITY;
    eBroadphase m_broadphase;
    bool m_bInStep = false;
    eSolverTable* m_pSolverTable = nullptr;
    // The rows every substep reuses, carved once with the world.
    eSolverTable m_solverTable;

    static ePhysics* s_pInstance;
    static cStaticMemPool* s_pPool;
    static inline int s_nSolverRows = eSolverTable::DEFAULT_CAPACITY;
};
