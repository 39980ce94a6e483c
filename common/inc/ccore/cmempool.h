#pragma once
// Named memory pools. Every pool has one allocator with one region and sits in the
// process-wide ring of pools; regions never overlap, so any pointer leads back to its pool.
//
// Allocating in a pool:   pool->GetAllocator()->Alloc(size, align, cSOURCE_FILE, __LINE__)
//                         (align at least 4 and at least alignof of what is stored; at most 32)
// Freeing any pointer:    cMemFree(p), which finds the pool through cMemPool::GetPool(p) and
//                         frees through that pool's allocator, or to the C heap when no pool
//                         holds p. The global operator delete does the same.
// A container inside a pool-allocated object takes its storage from cMemPool::GetPool(this).
//
// The ring is guarded by the pool-list lock, which is always taken before an allocator's lock.

#include <cstddef>
#include <cstdint>

#include "ccore/cguid.h"

class cMemAllocator;
class cFactory;

class cMemPool {
public:
    static constexpr int MAX_VALUES = 8;
    static constexpr int NAME_SIZE = 32;

    // Serves the pool from allocator (not owned); links the pool into the ring after the
    // pools made before it.
    cMemPool(cMemAllocator* allocator, const char* name);
    // Destroys the allocator's region (every object in it goes at once) and unlinks the pool.
    virtual ~cMemPool();
    cMemPool(const cMemPool&) = delete;
    cMemPool& operator=(const cMemPool&) = delete;

    // Keeps at most 31 characters of name and the CRC-32 of what it kept.
    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    // CRC-32 of the stored name.
    uint32_t GetNameCrc() const { return m_nNameCrc; }
    cMemAllocator* GetAllocator() const { return m_pAllocator; }
    cMemAllocator* GetMemAllocator() const { return m_pAllocator; }
    // The factory that uses the pool; null until one is set.
    cFactory* GetFactory() const { return m_pFactory; }
    void SetFactory(cFactory* factory) { m_pFactory = factory; }

    // Registers a related pool under an id; an id already present has its pool replaced.
    void AddChild(const cGUID& id, cMemPool* pool);
    // The pool registered under the id (out is null and the result false when none).
    bool FindChild(const cGUID& id, cMemPool*& out) const;

    // The pool whose enabled allocator's region holds p, or null; asserts when there is no
    // pool or p is null. One range test per live pool.
    static cMemPool* GetPool(const void* p);
    // False for null; true when a pool is given and p lies in its memory; otherwise, with marks,
    // true when p's nearest cObject carries at least one mark bit and all its mark bits are among
    // the marks.
    static bool Contains(const void* p, const cMemPool* pool, uint32_t marks);
    // The "Global" pool, made on first request and deleted at exit.
    static cMemPool* GetGlobal();
    // Logs the usage table of the enabled pools, with totals.
    static void LogUsage();

    // The ring's head (the oldest live pool), and the pool after this one; for walking the ring.
    static cMemPool* GetFirst();
    cMemPool* GetNext() const { return m_pNext; }

protected:
    // As above; with link false the derived class links the pool once its allocator is built.
    cMemPool(cMemAllocator* allocator, const char* name, bool link);
    // Puts the pool into the ring after the pools made before it (done at most once).
    void Link();
    // Takes the pool out of the ring (done at most once).
    void Unlink();
    // Stops the base destructor from destroying an allocator the derived class already destroyed.
    void ForgetAllocator() { m_pAllocator = nullptr; }

private:
    uint32_t m_nNameCrc = 0;
    char m_szName[NAME_SIZE] = {};
    cMemAllocator* m_pAllocator;
    cFactory* m_pFactory = nullptr;
    cMemPool* m_pNext = nullptr;
    cMemPool* m_pPrev = nullptr;
    cGUID m_aChildIds[MAX_VALUES];
    cMemPool* m_apChildPools[MAX_VALUES] = {};
    int m_nValues = 0;
};

// 16-byte aligned C-heap memory (alignment rounded up to 16); never from a pool. Null when out of memory.
void* cMemNew(size_t size, size_t align = 16);
// Frees p through the pool that holds it, else to the C heap. Null does nothing; with no pool
// at all (before the first pool, after exit destroyed the last) p goes to the C heap quietly.
void cMemFree(void* p);
