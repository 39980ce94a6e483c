#include "ccore/cmanager.h"

#include <atomic>
#include <bit>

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

// -- The id index ----------------------------------------------------------------------------------
// Linear probing over INDEX_SIZE entries packed into one word each: the network id (0 marks an empty
// entry), the slot of the first registered object with that id, and how many registered objects
// share it. Objects with id 0 are never found, so they are not indexed. Each slot keeps the id its
// object registered with, so that Remove takes out what Add put in even when a GUID changed.
// Writers change the index under the table's lock between two steps of the sequence count (odd
// while a change is under way); Find reads it without the lock when the count is even and the same
// before and after.

constexpr uint32_t INDEX_MASK = cManager::INDEX_SIZE - 1;
static_assert((cManager::INDEX_SIZE & INDEX_MASK) == 0 && cManager::INDEX_SIZE > cManager::MAX_INSTANCES);

std::atomic<uint64_t> s_index[cManager::INDEX_SIZE];
uint32_t s_nSlotId[cManager::MAX_INSTANCES];
std::atomic<uint32_t> s_nSequence{0};

uint64_t MakeEntry(uint32_t id, uint32_t slot, uint32_t count) {
    return id | (uint64_t(slot) << 32) | (uint64_t(count) << 48);
}
uint32_t EntryId(uint64_t entry) { return static_cast<uint32_t>(entry); }
uint32_t EntrySlot(uint64_t entry) { return static_cast<uint32_t>(entry >> 32) & 0xFFFF; }
uint32_t EntryCount(uint64_t entry) { return static_cast<uint32_t>(entry >> 48); }

// Ids are halves of GUIDs XORed, often with patterns: a multiplicative hash spreads them.
uint32_t HomeOf(uint32_t id) {
    return (id * 0x9E3779B1u) >> (32 - std::countr_zero(uint32_t(cManager::INDEX_SIZE)));
}

// The entry of id, or the empty entry where it would go.
uint32_t Probe(uint32_t id) {
    uint32_t at = HomeOf(id);
    for (;;) {
        uint32_t stored = EntryId(s_index[at].load(std::memory_order_relaxed));
        if (stored == id || stored == 0) return at;
        at = (at + 1) & INDEX_MASK;
    }
}

// The slot object, read so that a writer storing it at the same time is no data race.
cObject* LoadSlot(cObject* const* slots, uint32_t index) {
    return std::atomic_ref<cObject* const>(slots[index]).load(std::memory_order_relaxed);
}
void StoreSlot(cObject** slots, uint32_t index, cObject* object) {
    std::atomic_ref<cObject*>(slots[index]).store(object, std::memory_order_relaxed);
}

// Brackets one change of the slots and the index (under the table's lock).
class cIndexChange {
public:
    cIndexChange() {
        s_nSequence.store(s_nSequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
    }
    ~cIndexChange() {
        s_nSequence.store(s_nSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    cIndexChange(const cIndexChange&) = delete;
    cIndexChange& operator=(const cIndexChange&) = delete;
};

void IndexAdd(uint32_t id, uint32_t slot) {
    s_nSlotId[slot] = id;
    if (id == 0) return;
    uint32_t at = Probe(id);
    uint64_t entry = s_index[at].load(std::memory_order_relaxed);
    // A later object with the same id only counts: the first registered one is what Find gives.
    entry = EntryId(entry) ? entry + (uint64_t(1) << 48) : MakeEntry(id, slot, 1);
    s_index[at].store(entry, std::memory_order_relaxed);
}

// Empties entry at, moving later entries of the probe run back so that no search stops short.
void IndexErase(uint32_t at) {
    for (uint32_t next = (at + 1) & INDEX_MASK;; next = (next + 1) & INDEX_MASK) {
        uint64_t entry = s_index[next].load(std::memory_order_relaxed);
        if (!EntryId(entry)) break;
        uint32_t home = HomeOf(EntryId(entry));
        // The entry may fill the hole unless its home lies after the hole, up to its place.
        if (((next - home) & INDEX_MASK) >= ((next - at) & INDEX_MASK)) {
            s_index[at].store(entry, std::memory_order_relaxed);
            at = next;
        }
    }
    s_index[at].store(0, std::memory_order_relaxed);
}

// The slot of the first object of the ring of head, in registration order, that registered with
// id; -1 for none. next steps round the ring.
template <class TNext>
int FirstWithId(cObject* head, uint32_t id, TNext next) {
    for (cObject* object = head; object;) {
        uint32_t slot = object->GetHandle().GetValue() & 0xFFFF;
        if (slot < cManager::MAX_INSTANCES && s_nSlotId[slot] == id) return static_cast<int>(slot);
        object = next(object);
        if (object == head) break;
    }
    return -1;
}

// Takes out what IndexAdd put in for slot, whose object already left its ring; when it was the
// first of several with its id, the next one registered takes its place (bins: the ring heads).
template <class TNext>
void IndexRemove(uint32_t slot, cObject* const* bins, TNext next) {
    uint32_t id = s_nSlotId[slot];
    if (id == 0) return;
    uint32_t at = Probe(id);
    uint64_t entry = s_index[at].load(std::memory_order_relaxed);
    if (!EntryId(entry)) return;
    uint32_t count = EntryCount(entry);
    if (count <= 1) {
        IndexErase(at);
        return;
    }
    uint32_t first = EntrySlot(entry);
    if (first == slot) {
        int later = FirstWithId(bins[id & (cManager::BIN_COUNT - 1)], id, next);
        if (later >= 0) first = static_cast<uint32_t>(later);
    }
    s_index[at].store(MakeEntry(id, first, count - 1), std::memory_order_relaxed);
}

// The indexed object with id; the caller excludes writers or checks the sequence count after.
cObject* IndexFind(cObject* const* slots, uint32_t id) {
    uint64_t entry = s_index[Probe(id)].load(std::memory_order_relaxed);
    return EntryId(entry) ? LoadSlot(slots, EntrySlot(entry)) : nullptr;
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
    cIndexChange change;
    pObject->m_handle = cHandle(DrawHandle(nIndex));
    StoreSlot(s_pInstances, nIndex, pObject);
    cObject* object = pObject;
    IndexAdd(cObjectId(object).GetValue(), nIndex);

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
    cIndexChange change;
    if (inSlot) StoreSlot(s_pInstances, nIndex, nullptr);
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
    if (inSlot) IndexRemove(nIndex, s_bins, [](const cObject* o) { return o->m_pBinNext; });
}

cObject* cManager::Find(uint32_t networkId) {
    if (networkId == 0) return nullptr;
    uint32_t before = s_nSequence.load(std::memory_order_acquire);
    if (!(before & 1)) {
        cObject* object = IndexFind(s_pInstances, networkId);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (s_nSequence.load(std::memory_order_relaxed) == before) return object;
    }
    // A change was under way: wait for it and read under the lock.
    cScopedLock lock(TableLock());
    return IndexFind(s_pInstances, networkId);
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
