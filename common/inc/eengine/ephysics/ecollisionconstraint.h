#pragma once
// One cached contact of a collision pair: its stored normal impulse, which warm-starts the contact's
// row next substep, and the feature key that finds the same contact again. The records come from one
// fixed pool made with the physics world and kept as a free list; each record is either free or in
// exactly one pair's list. Main thread only.

#include <cstdint>

#include "eengine/ephysics/ecollisionfeaturekey.h"

class cMemPool;

struct eCollisionConstraint {
    // count records from the pool (the global pool when none is given), all free; true. A second
    // call without DestroyPool keeps the first pool.
    static bool CreatePool(cMemPool* pool, int count);
    // Frees the records; Alloc gives null and Free ignores its record until the next CreatePool.
    static void DestroyPool();
    // A free record with impulse 0 and the key; null with the warning "Out of collision constraints."
    // when none is left.
    static eCollisionConstraint* Alloc(const eCollisionFeatureKey& key);
    // The record goes back to the free list; null does nothing.
    static void Free(eCollisionConstraint* constraint);
    static int GetNumFree() { return s_nFree; }
    // Bytes of a pool of count records.
    static uint32_t GetMemorySize(int count);

    eCollisionConstraint* pNext;
    float fImpulse;
    eCollisionFeatureKey key;
    // The contact's point on A in A's frame: a contact whose key changed (two aligned faces whose
    // corners part by a hair label their contacts anew) is still found near where it was.
    float fLocalA[3];

private:
    static inline eCollisionConstraint* s_pRecords = nullptr;
    static inline eCollisionConstraint* s_pFree = nullptr;
    static inline int s_nFree = 0;
};
