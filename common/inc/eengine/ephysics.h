#pragma once
// The physics world: one per game, made as the last start-up step and destroyed as the first
// shutdown step. It and all its tree nodes and pairs live in the static pool "Physics Pool",
// reserved once from the engine configuration's capacities. Main thread only.

#include <cstdint>

#include "eengine/ebroadphase.h"

class cStaticMemPool;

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
    // Bytes of the pool for the capacities: the world, its stores and the pool's own overhead.
    static uint32_t GetMemorySize(int nodeCount, int pairCount);

    eBroadphase& GetBroadphase() { return m_broadphase; }

private:
    ePhysics(int nodeCount, int pairCount, cMemPool* pool);

    eBroadphase m_broadphase;

    static ePhysics* s_pInstance;
    static cStaticMemPool* s_pPool;
};
