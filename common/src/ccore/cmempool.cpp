#include "ccore/cmempool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/ccrc32.h"
#include "ccore/cexittrace.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cscopedlock.h"
#include "ccore/cstaticlock.h"
#include "ccore/cstaticmempool.h"
#include "win32/winmem.h"

namespace {

std::atomic<cMemPool*> s_pPoolList{nullptr};

// The pool-list lock, made on first use (the first pool makes it, so it outlives every pool). What
// runs after exit destroyed it (a late delete) finds the ring empty and never touches the lock.
constinit std::atomic<bool> s_bPoolListLockGone{false};

cCriticalSection* PoolListLock() {
    static cStaticLock s_lock("pool list", &s_bPoolListLockGone);
    return cStaticLock::Get(s_lock, s_bPoolListLockGone);
}

constexpr char RULE_EQ[] = "=================================================================";
constexpr char RULE_DASH[] = "-----------------------------------------------------------------";
static_assert(sizeof(RULE_EQ) == 66 && sizeof(RULE_DASH) == 66);

int Percent(uint64_t used, uint64_t alloc) { return alloc ? static_cast<int>(used * 100 / alloc) : 0; }

// The pool holding p among the enabled ones, and whether a disabled pool's region holds it.
cMemPool* FindPool(const void* p, bool* inDisabled) {
    cScopedLock lock(PoolListLock());
    cMemPool* head = s_pPoolList.load(std::memory_order_acquire);
    if (inDisabled) *inDisabled = false;
    if (!head) return nullptr;
    cMemPool* pool = head;
    bool disabled = false;
    // A disabled pool may hold the region of an enabled one carved from it (the game's slot pools
    // in its loading pools): only when no enabled pool holds p does a disabled one answer.
    do {
        cMemAllocator* allocator = pool->GetAllocator();
        if (allocator && allocator->Contains(p)) return pool;
        if (allocator && !allocator->IsEnabled() && allocator->InRegion(p)) disabled = true;
        pool = pool->GetNext();
    } while (pool && pool != head);
    if (inDisabled) *inDisabled = disabled;
    return nullptr;
}

}  // namespace

cMemPool::cMemPool(cMemAllocator* allocator, const char* name) : cMemPool(allocator, name, true) {}

cMemPool::cMemPool(cMemAllocator* allocator, const char* name, bool link) : m_pAllocator(allocator) {
    SetName(name);
    if (link) Link();
}

cMemPool::~cMemPool() {
    Unlink();
    if (m_pAllocator) m_pAllocator->Destroy();
    cExitTraceNote("pool", m_szName);
}

void cMemPool::Link() {
    if (m_pNext) return;
    cScopedLock lock(PoolListLock());
    cMemPool* head = s_pPoolList.load(std::memory_order_relaxed);
    if (!head) {
        m_pNext = m_pPrev = this;
        s_pPoolList.store(this, std::memory_order_release);
        return;
    }
    // Just before the head: the ring runs in order of creation from the head.
    m_pNext = head;
    m_pPrev = head->m_pPrev;
    m_pPrev->m_pNext = this;
    head->m_pPrev = this;
}

void cMemPool::Unlink() {
    if (!m_pNext) return;
    cScopedLock lock(PoolListLock());
    if (m_pNext == this) {
        s_pPoolList.store(nullptr, std::memory_order_release);
    } else {
        if (s_pPoolList.load(std::memory_order_relaxed) == this)
            s_pPoolList.store(m_pNext, std::memory_order_release);
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
    }
    m_pNext = m_pPrev = nullptr;
}

void cMemPool::SetName(const char* name) {
    size_t length = name ? strnlen(name, NAME_SIZE - 1) : 0;
    std::memcpy(m_szName, name ? name : "", length);
    m_szName[length] = 0;
    m_nNameCrc = cCrc32(m_szName, length, 0xFFFFFFFFu);
}

void cMemPool::AddChild(const cGUID& id, cMemPool* pool) {
    for (int i = 0; i < m_nValues; ++i) {
        if (m_aChildIds[i] == id) {
            m_apChildPools[i] = pool;
            return;
        }
    }
    cASSERT(m_nValues < MAX_VALUES);
    if (m_nValues >= MAX_VALUES) return;
    m_aChildIds[m_nValues] = id;
    m_apChildPools[m_nValues] = pool;
    ++m_nValues;
}

bool cMemPool::FindChild(const cGUID& id, cMemPool*& out) const {
    out = nullptr;
    for (int i = 0; i < m_nValues; ++i) {
        if (m_aChildIds[i] == id) {
            out = m_apChildPools[i];
            return true;
        }
    }
    return false;
}

cMemPool* cMemPool::GetFirst() { return s_pPoolList.load(std::memory_order_acquire); }

cMemPool* cMemPool::GetPool(const void* p) {
    cASSERTMSG(s_pPoolList != NULL, nullptr);
    cASSERTMSG(p != NULL, nullptr);
    if (!p || !s_pPoolList.load(std::memory_order_acquire)) return nullptr;
    return FindPool(p, nullptr);
}

cMemPool* cMemPool::GetGlobal() {
    // Budgets are given for 32-bit objects; the host factor scales them.
    static cStaticMemPool s_global("Global", cHostBudget(0x4000), 0);
    return &s_global;
}

void cMemPool::LogUsage() {
    cLogInfo("%s", RULE_EQ);
    cLogInfo("%30s %10s%% %10s %11s %11s", "Name", "% Used", "Used Bytes", "Alloc Bytes", "Avail Bytes");
    cLogInfo("%s", RULE_DASH);
    uint64_t totalUsed = 0, totalAlloc = 0;
    int64_t totalAvail = 0;
    {
        cScopedLock lock(PoolListLock());
        cMemPool* head = s_pPoolList.load(std::memory_order_acquire);
        for (cMemPool* pool = head; pool; pool = pool->m_pNext == head ? nullptr : pool->m_pNext) {
            cMemAllocator* allocator = pool->m_pAllocator;
            if (!allocator || !allocator->IsEnabled()) continue;
            uint32_t used = allocator->GetUsedSize(), alloc = allocator->GetLimit();
            int64_t avail = static_cast<int64_t>(alloc) - used;
            cLogInfo("%30s %10i%% %10i %11i %11i", pool->m_szName, Percent(used, alloc),
                     static_cast<int>(used), static_cast<int>(alloc), static_cast<int>(avail));
            totalUsed += used;
            totalAlloc += alloc;
            totalAvail += avail;
        }
    }
    cLogInfo("%s", RULE_DASH);
    cLogInfo("%30s %10i%% %10i %11i %11i", "Total", Percent(totalUsed, totalAlloc),
             static_cast<int>(totalUsed), static_cast<int>(totalAlloc), static_cast<int>(totalAvail));
    cLogInfo("%s", RULE_EQ);
}

// -- The global allocation operators' bodies ------------------------------------------------

void* cMemNew(size_t size, size_t align) {
    return _aligned_malloc(size ? size : 1, std::max<size_t>(align, 16));
}

void cMemFree(void* p) {
    if (!p) return;
    // Before the first pool and after the last one: the C heap, quietly.
    if (!s_pPoolList.load(std::memory_order_acquire) || s_bPoolListLockGone.load()) {
        _aligned_free(p);
        return;
    }
    bool inDisabled = false;
    if (cMemPool* pool = FindPool(p, &inDisabled)) {
        pool->GetAllocator()->Free(p);
        return;
    }
    // A disabled pool's memory is no C-heap memory: handing it to the C heap would corrupt it.
    cASSERTMSG(!inDisabled, "cMemFree: pointer in a disabled pool");
    if (!inDisabled) _aligned_free(p);
}
