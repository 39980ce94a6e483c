/*
 * Hands out contact records from one preallocated array, with the free ones linked through their
 * own pNext. CreatePool fills that list, Alloc takes its head and Free puts a record back at the
 * head, so neither goes to the allocator. While a record is in use its pNext belongs to the
 * holder, which can chain records with it.
 */
#include "eengine/ephysics/ecollisionconstraint.h"

#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/csourcepath.h"

bool eCollisionConstraint::CreatePool(cMemPool* pool, int count) {
    if (s_pRecords || count <= 0) return true;
    if (!pool) pool = cMemPool::GetGlobal();
    s_pRecords = static_cast<eCollisionConstraint*>(pool->GetAllocator()->Alloc(
        GetMemorySize(count), alignof(eCollisionConstraint), cSOURCE_FILE, __LINE__));
    if (!s_pRecords) return true;
    // Pushed in array order, so the last record is handed out first.
    for (int i = 0; i < count; ++i) Free(&s_pRecords[i]);
    return true;
}

void eCollisionConstraint::DestroyPool() {
    if (s_pRecords) cMemFree(s_pRecords);
    s_pRecords = nullptr;
    s_pFree = nullptr;
    s_nFree = 0;
}

eCollisionConstraint* eCollisionConstraint::Alloc(const eCollisionFeatureKey& key) {
    eCollisionConstraint* constraint = s_pFree;
    if (!constraint) {
        cLogWarning("Out of collision constraints.");
        return nullptr;
    }
    s_pFree = constraint->pNext;
    --s_nFree;
    constraint->pNext = nullptr;
    // A recycled record still holds its last impulse, so it is zeroed for a contact that finds no
    // earlier match.
    constraint->fImpulse = 0.0f;
    constraint->key = key;
    return constraint;
}

void eCollisionConstraint::Free(eCollisionConstraint* constraint) {
    if (!constraint || !s_pRecords) return;
    constraint->pNext = s_pFree;
    s_pFree = constraint;
    ++s_nFree;
}

uint32_t eCollisionConstraint::GetMemorySize(int count) {
    return count > 0 ? uint32_t(sizeof(eCollisionConstraint) * size_t(count)) : 0u;
}
