#pragma once
// Objects the engine benchmarks make for their scenes: placed in the benchmark's pool, given a GUID
// of their own and added to the manager, as a loaded record's objects are.

#include <cstdint>
#include <new>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"

// guidFirst: the GUIDs' first part, one a benchmark; the second counts up from 1 for each T.
template <class T>
T* MakeBenchObject(cStaticMemPool& pool, uint32_t guidFirst) {
    static uint32_t s_nNext = 0;
    T* object = new (pool.GetAllocator()->Alloc(sizeof(T), alignof(T), "bench", __LINE__)) T;
    object->SetGUID(cGUID(guidFirst, ++s_nNext));
    cManager::Add(object);
    return object;
}
