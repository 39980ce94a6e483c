#include "ccore/cmanager.h"

#include <atomic>

#include "ccore/ccriticalsection.h"
#include "ccore/cobject.h"
#include "ccore/cobjectid.h"
#include "ccore/crandom.h"
#include "ccore/cscopedlock.h"
#include "ccore/cstaticlock.h"

cObject* cManager::s_pInstances[MAX_INSTANCES];
cObject* cManager::s_bins[BIN_COUNT];
int cManager::s_nNextIndex = 0;

namespace {

// The last handle each slot gave out, so that a reused slot never repeats it: a handle kept from
// the slot's previous object must not resolve to the new one.
uint32_t s_nLastHandle[cManager::MAX_INSTANCES];

int BinOf(const cObject* object) {
    return static_cast<int>(cObjectId(object).GetValue() & (cManager::BIN_COUNT - 1));
}

int FindFreeSlot(cObject* const* slots, int start) {
    for (int i = start; i < cManager::MAX_INSTANCES; ++i)
        if (!slots[i]) return i;
    for (int i = 0; i < start; ++i)
        if (!slots[i]) return i;
    return -1;
}

uint32_t DrawHandle(int index) {
    uint32_t value;
    do {
        uint32_t check = (cRand() | 1u) & 0xFFFFu;
        value = static_cast<uint32_t>(index) | (check << 16);
    } while (value == s_nLastHandle[index]);
    s_nLastHandle[index] = value;
    return value;
}

}  // namespace

namespace {

// The lock is first used after start-up, so exit destroys it before the objects that start-up made;
// an object that one of them deletes at exit unregisters unlocked, on the exiting thread.
constinit std::atomic<bool> s_bLockGone{false};

cStaticLock& StaticLock() {
    static cStaticLock s_lock("handle table", &s_bLockGone);
    return s_lock;
}

cCriticalSection* TableLock() { return cStaticLock::Get(StaticLock(), s_bLockGone); }

}  // namespace

cCriticalSection& cManager::GetLock() { return StaticLock().GetSection(); }

bool cManager::Add(cObject* pObject) {
    cASSERT(pObject != NULL);
    if (!pObject) return false;
    cASSERTEXPR(pObject->m_handle == cHandle(), "pObject->m_handle == cHandle( )", nullptr);
    // A second registration would leave a slot behind that outlives the object.
    if (pObject->m_handle != cHandle()) return false;
    cASSERTEXPR(pObject->GetGUID().IsValid(), "pObject->GetGUID( ).IsValid( )", nullptr);
    cScopedLock lock(TableLock());
    int nIndex = FindFreeSlot(s_pInstances, s_nNextIndex);
    if (nIndex < 0) return false;
    s_nNextIndex = (nIndex + 1) % MAX_INSTANCES;
    cASSERT(s_pInstances[nIndex] == NULL);
    pObject->m_handle = cHandle(DrawHandle(nIndex));
    s_pInstances[nIndex] = pObject;
    cObject* object = pObject;

    cObject*& head = s_bins[BinOf(object)];
    if (!head) {
        head = object;
        object->m_pBinNext = object->m_pBinPrev = object;
    } else {
        object->m_pBinNext = head;
        object->m_pBinPrev = head->m_pBinPrev;
        head->m_pBinPrev->m_pBinNext = object;
        head->m_pBinPrev = object;
    }
    return true;
}

void cManager::Remove(cObject* pObject) {
    if (!pObject || pObject->m_handle.IsNull()) return;
    cScopedLock lock(TableLock());
    uint32_t nIndex = pObject->m_handle.GetValue() & 0xFFFF;
    bool inSlot = nIndex < MAX_INSTANCES && s_pInstances[nIndex] == pObject;
    cASSERTEXPR(inSlot, "s_pInstances[nIndex] == pObject", nullptr);
    if (inSlot) s_pInstances[nIndex] = nullptr;
    cObject* object = pObject;

    int nBin = BinOf(object);
    cASSERTEXPR(s_bins[nBin] != NULL, "s_bins[ nBin ] != NULL", nullptr);
    if (object->m_pBinNext) {
        if (object->m_pBinNext == object) {
            if (s_bins[nBin] == object) s_bins[nBin] = nullptr;
        } else {
            if (s_bins[nBin] == object) s_bins[nBin] = object->m_pBinNext;
            object->m_pBinPrev->m_pBinNext = object->m_pBinNext;
            object->m_pBinNext->m_pBinPrev = object->m_pBinPrev;
        }
    }
    object->m_pBinNext = object->m_pBinPrev = nullptr;
}

cObject* cManager::Find(uint32_t networkId) {
    if (networkId == 0) return nullptr;
    cScopedLock lock(TableLock());
    cObject* head = s_bins[networkId & (BIN_COUNT - 1)];
    cObject* object = head;
    while (object) {
        if (cObjectId(object).GetValue() == networkId) return object;
        object = object->m_pBinNext;
        if (object == head) break;
    }
    return nullptr;
}

cObject* cManager::GetFirst() {
    for (cObject* object : s_pInstances)
        if (object) return object;
    return nullptr;
}

cObject* cManager::GetNext(const cObject* object) {
    if (!object || object->m_handle.IsNull()) return nullptr;
    for (uint32_t i = (object->m_handle.GetValue() & 0xFFFF) + 1; i < MAX_INSTANCES; ++i)
        if (s_pInstances[i]) return s_pInstances[i];
    return nullptr;
}
