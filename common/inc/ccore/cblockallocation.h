#pragma once
// A block allocation: the allocations of one object load are carved in sequence from one
// block and released with it. A stack record that the caller owns; scopes on one thread nest.
//
//   Fill scope:  BeginAlloc(pool, size): with size 0 the scope's allocations are only counted;
//                with the count of an earlier load they come from one block of size + 12 bytes.
//                After End, nSize holds the bytes the scope's allocations took. A block too small
//                for the first request is given back and the scope counts instead.
//   Free scope:  BeginFree(object): frees inside the object's block pass silently, and End
//                frees the whole block at once.
// Memory carved from a block has no tag of its own: it goes only with its block.

#include <cstdint>

class cMemPool;

class cBlockAllocation {
public:
    void* pData = nullptr;      // the block (free mode: the object whose block is freed); null when none
    uint32_t nSize = 0;         // the block's size at the start; then the bytes handed out or counted
    int nStopCount = 0;         // pause depth: allocations bypass the block while above 0
    bool bActive = false;       // the block serves allocations
    bool bFree = false;         // free mode
    cMemPool* pPool = nullptr;  // the pool whose allocator runs it
    cBlockAllocation* pPrevious = nullptr;  // the block allocation of this thread that it interrupts

    // Starts a fill scope in the pool (reserving size + 12 bytes when size > 0). A fill scope is
    // always active; the flag is accepted for the callers that pass it.
    void BeginAlloc(cMemPool* pool, uint32_t size, bool active = true);
    // Starts a free scope on an object (in the pool that holds it).
    void BeginFree(void* object, bool active = true);
    // Ends the scope and restores the interrupted one.
    void End();
};
