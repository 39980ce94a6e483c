#pragma once
// The physics world: one per game, made as the last start-up step and destroyed as the first
// shutdown step. It and all its tree nodes and pairs live in the static pool "Physics Pool",
// reserved once from the engine configuration's capacities. It keeps the rings of the controllers
// that take part in the simulation and runs the frame step: bipeds once per frame, then a fixed
// number of substeps of collision, forces, solving, integration and island sleeping. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/ephysics/ebroadphase.h"
#include "eengine/ephysics/esolvertable.h"
#include "mmath/mvector3.h"

class cStaticMemPool;
class eBipedController;
class eGeom;
class eRigidBodyState;
class eSimulatedController;
class eSimulatedMotor;
struct eSimulatedState;

class ePhysics {
public:
    // The capacities when no engine configuration is live.
    static constexpr int DEFAULT_TREE_NODES = 500;
    static constexpr int DEFAULT_COLLISION_PAIRS = 1000;
    static constexpr int DEFAULT_COLLISION_CONSTRAINTS = 1000;
    static constexpr int DEFAULT_SUBSTEPS = 2;
    static constexpr int DEFAULT_ITERATIONS = 10;
    static constexpr float DEFAULT_GRAVITY = 9.8f;
    // External contacts queued per frame.
    static constexpr int MAX_PENDING_CONTACTS = 64;
    // Active pairs that seed the island search in one substep.
    static constexpr int MAX_ISLAND_SEEDS = 4096;
    // States one island may collect and still fall asleep.
    static constexpr int MAX_ISLAND_STATES = 8192;
    // Consecutive substeps at rest before a body may sleep.
    static constexpr int SLEEP_COUNT = 4;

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
    // The live world's substeps and gravity; the defaults without one.
    static int GetCurrentSubsteps() { return s_pInstance ? s_pInstance->m_nSubsteps : DEFAULT_SUBSTEPS; }
    static float GetCurrentGravity() { return s_pInstance ? s_pInstance->m_fGravity : DEFAULT_GRAVITY; }
    // The number of the running or last substep; never 0 after the first substep.
    static uint16_t GetStepStamp() { return s_nStepStamp; }
    // Tests set the stamp to reach its wrap.
    static void SetStepStamp(uint16_t stamp) { s_nStepStamp = stamp; }

    // The frame step of dt ticks: bipeds, then the substeps when there is simulated work, then the
    // refit of sleeping bodies.
    void Update(cTime dt);
    // One substep of h seconds into the world's solver table.
    void Step(float h);

    int32_t GetSubsteps() const { return m_nSubsteps; }
    int32_t GetIterations() const { return m_nIterations; }
    int32_t GetExtraIterations() const { return m_nExtraIterations; }
    // Each stores max(1, n).
    void SetSubsteps(int32_t n) { m_nSubsteps = n < 1 ? 1 : n; }
    void SetIterations(int32_t n) { m_nIterations = n < 1 ? 1 : n; }
    void SetExtraIterations(int32_t n) { m_nExtraIterations = n < 1 ? 1 : n; }
    float GetGravity() const { return m_fGravity; }
    void SetGravity(float g) { m_fGravity = g; }

    // The state of the body's sub-object when a simulated controller owns the body; null otherwise.
    static eSimulatedState* GetSimulatedState(const eRigidBodyState* body);
    // Joins the sleeping ring when every body of the controller sleeps, else the awake ring.
    void AddSimulatedController(eSimulatedController* controller);
    // Leaves the ring the controller's asleep byte names; an unlinked controller is left alone.
    void RemoveSimulatedController(eSimulatedController* controller);
    // Moves the controller to the other ring when its bodies' sleep no longer matches its byte.
    void UpdateSimulatedList(eSimulatedController* controller);
    // Biped ring; linking twice or unlinking an unlinked biped asserts and does nothing.
    void AddBiped(eBipedController* biped);
    void RemoveBiped(eBipedController* biped);
    // Motor ring; an unlinked motor is left alone.
    void AddMotor(eSimulatedMotor* motor);
    void RemoveMotor(eSimulatedMotor* motor);
    eSimulatedController* GetFirstController() const { return m_pFirstController; }
    eSimulatedController* GetFirstSleepingController() const { return m_pFirstSleepingController; }
    eSimulatedMotor* GetFirstMotor() const { return m_pFirstMotor; }
    eBipedController* GetFirstBiped() const { return m_pFirstBiped; }

    // Queues a contact a biped found; one at an already queued point (within 1e-5) or past the 64th
    // of the frame is dropped.
    void AddExternalContact(eRigidBodyState* body, eRigidBodyState* other, const mVector3& point,
                            const mVector3& normal);
    int GetNumPendingContacts() const { return m_nPendingContacts; }
    // A geom leaves the world: bipeds forget it as ground, awake controllers are told, and every
    // pair whose static side it is goes.
    void OnGeomRemoved(eGeom* geom);

    eBroadphase& GetBroadphase() { return m_broadphase; }
    bool IsInStep() const { return m_bInStep; }
    // The running substep's table; null outside a substep.
    eSolverTable* GetSolverTable() const { return m_pSolverTable; }
    // The table with the last substep's rows (for tools that report them).
    const eSolverTable& GetLastSolverTable() const { return m_solverTable; }

private:
    struct PendingContact {
        mVector3 vPoint;
        mVector3 vNormal;
        eRigidBodyState* pBody;
        eRigidBodyState* pOther;
    };
    // One open body of the island search: the next pair of its ring to look at.
    struct IslandFrame {
        eRigidBodyState* pBody;
        eCollisionPair* pNext;
    };

    ePhysics(int nodeCount, int pairCount, int rowCount, cMemPool* pool);
    // Checks that no awake controller is left and unlinks every ring's members.
    ~ePhysics();

    // The substep's rows: every active pair not apart, then the queued external contacts.
    void Collision(eSolverTable* table);
    // Puts every island of the active pairs whose members are all at rest to sleep.
    void SleepObjects();
    // Marks and collects the island of the seed depth first; clears m_bMaySleep when a member is
    // not ready or the island is too large.
    void VisitIsland(eRigidBodyState* seed);
    // Opens a body of the island search.
    void EnterIsland(eRigidBodyState* body, int& top);
    // Reduces the tree boxes of up to two sleeping bodies not yet reduced.
    void RefitSleepingBodies();
    // Motors, then gravity and velocity integration of every awake controller.
    void ForcesVelocity(float h);
    // Forces cleared, then position integration of every awake controller.
    void IntegratePosition(float h);

    int32_t m_nSubsteps = DEFAULT_SUBSTEPS;
    int32_t m_nIterations = DEFAULT_ITERATIONS;
    int32_t m_nExtraIterations = DEFAULT_ITERATIONS;
    eSimulatedController* m_pFirstController = nullptr;
    eSimulatedController* m_pFirstSleepingController = nullptr;
    eSimulatedMotor* m_pFirstMotor = nullptr;
    eBipedController* m_pFirstBiped = nullptr;
    float m_fGravity = DEFAULT_GRAVITY;
    eBroadphase m_broadphase;
    bool m_bInStep = false;
    eSolverTable* m_pSolverTable = nullptr;
    int32_t m_nPendingContacts = 0;
    PendingContact m_pendingContacts[MAX_PENDING_CONTACTS];

    // The rows every substep reuses, carved once with the world.
    eSolverTable m_solverTable;
    // The island search's lists, kept with the world instead of on the substep's stack.
    bool m_bMaySleep = false;
    int32_t m_nIslandStates = 0;
    eCollisionPair* m_islandSeeds[MAX_ISLAND_SEEDS];
    eSimulatedState* m_islandStates[MAX_ISLAND_STATES];
    IslandFrame m_islandStack[MAX_ISLAND_STATES];

    static ePhysics* s_pInstance;
    static cStaticMemPool* s_pPool;
    static inline int s_nSolverRows = eSolverTable::DEFAULT_CAPACITY;
    static uint16_t s_nStepStamp;
};
