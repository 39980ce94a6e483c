/*
 * Keeps an owning array of object pointers in a single pool block, with the item count stored just
 * before the first pointer. There is no spare capacity: a change of size allocates a new block,
 * carries the pointers over and releases the old one. Items are deleted only once the array no
 * longer refers to them, so their destructors never meet a half-changed array. Loading checks the
 * stored count, sizes the array, then reads one record per position.
 */
#include "ccore/cbasearray.h"

#include "ccore/cbase.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

namespace {

// The smallest owned-object record: its type id alone (-1 for an empty position).
constexpr uint32_t MIN_RECORD_SIZE = 4;
constexpr uint32_t BLOCK_ALIGN = alignof(cBase*) > 4 ? alignof(cBase*) : 4;

}  // namespace

// The pool is looked up from the array's own address. Null means either n < 1, the normal empty
// array, or a failure, so callers must check n to tell them apart. The positions come back
// unfilled.
cBase** cBaseArray<cBase>::Alloc(int n) {
    if (n < 1) return nullptr;
    cMemPool* pPool = cMemPool::GetPool(this);
    cASSERTMSG(pPool != NULL, "Array must be contained within a pool.");
    if (!pPool) return nullptr;
    const size_t bytes = HEADER_SIZE + static_cast<size_t>(n) * sizeof(cBase*);
    void* block = pPool->GetAllocator()->Alloc(bytes, BLOCK_ALIGN, cSOURCE_FILE, __LINE__);
    if (!block) return nullptr;
    auto* data = reinterpret_cast<cBase**>(static_cast<uint8_t*>(block) + HEADER_SIZE);
    reinterpret_cast<uint32_t*>(data)[-1] = static_cast<uint32_t>(n);
    return data;
}

void cBaseArray<cBase>::Release(cBase** data) {
    if (data) cMemFree(reinterpret_cast<uint8_t*>(data) - HEADER_SIZE);
}

void cBaseArray<cBase>::SetSize(int n) {
    if (n < 0) n = 0;
    const int old = GetSize();
    if (n == old) return;
    cBase** data = Alloc(n);
    // On failure the array stays as it was; callers detect this by comparing GetSize afterwards.
    if (n > 0 && !data) return;
    // Growing from 2 to 5 keeps items 0 and 1 and nulls 2 to 4; shrinking from 5 to 2 deletes
    // items 2 to 4.
    const int kept = n < old ? n : old;
    for (int i = 0; i < kept; ++i) data[i] = m_pData[i];
    for (int i = kept; i < n; ++i) data[i] = nullptr;
    // The array is whole again before any cut-off item's destructor runs.
    cBase** oldData = m_pData;
    m_pData = data;
    for (int i = n; i < old; ++i) delete oldData[i];
    Release(oldData);
}

// A negative index inserts at the front and an index equal to the size appends. When the index is
// too large or the allocation fails, the item is not taken.
void cBaseArray<cBase>::InsertAt(int nIndex, cBase* item) {
    const int n = GetSize();
    cASSERTEXPR(nIndex <= n, "nIndex <= GetSize( )", nullptr);
    if (nIndex > n) return;
    if (nIndex < 0) nIndex = 0;
    cBase** data = Alloc(n + 1);
    if (!data) return;
    for (int i = 0; i < nIndex; ++i) data[i] = m_pData[i];
    data[nIndex] = item;
    for (int i = nIndex; i < n; ++i) data[i + 1] = m_pData[i];
    Release(m_pData);
    m_pData = data;
}

void cBaseArray<cBase>::RemoveAt(int nIndex) {
    const int n = GetSize();
    cASSERTEXPR(nIndex >= 0 && nIndex < n, "( nIndex >= 0 ) && ( nIndex < GetSize( ) )", nullptr);
    if (nIndex < 0 || nIndex >= n) return;
    cBase** data = Alloc(n - 1);
    // Removing the only item gives null data legitimately; the loop below then skips that item and
    // writes nothing.
    if (n > 1 && !data) return;
    for (int i = 0, o = 0; i < n; ++i)
        if (i != nIndex) data[o++] = m_pData[i];
    cBase* removed = m_pData[nIndex];
    Release(m_pData);
    m_pData = data;
    delete removed;
}

void cBaseArray<cBase>::SetAt(int nIndex, cBase* item) {
    cASSERTEXPR(nIndex >= 0 && nIndex < GetSize(), "( nIndex >= 0 ) && ( nIndex < GetSize( ) )", nullptr);
    // Storing the same pointer again must stop here, or the delete below would destroy the item
    // just stored.
    if (nIndex < 0 || nIndex >= GetSize() || m_pData[nIndex] == item) return;
    cBase* old = m_pData[nIndex];
    m_pData[nIndex] = item;
    if (item) item->SetOwner(m_pOwner);
    delete old;
}

void cBaseArray<cBase>::Add(cBase* item) {
    const int n = GetSize();
    SetSize(n + 1);
    // If growing failed, the item is not stored and the array does not own it.
    if (GetSize() == n + 1) SetAt(n, item);
}

int cBaseArray<cBase>::Find(const cBase* item) const {
    // Empty positions hold null too, but a search for null never reports one.
    if (!item) return -1;
    const int n = GetSize();
    for (int i = 0; i < n; ++i)
        if (m_pData[i] == item) return i;
    return -1;
}

void cBaseArray<cBase>::RemoveAll() {
    const int n = GetSize();
    cBase** data = m_pData;
    // Emptied first, so a destructor that looks back at this array finds no items.
    m_pData = nullptr;
    for (int i = 0; i < n; ++i) delete data[i];
    Release(data);
}

// Drops the storage only; the items themselves are not deleted.
void cBaseArray<cBase>::Free() {
    Release(m_pData);
    m_pData = nullptr;
}

void cBaseArray<cBase>::Copy(const cBaseArray& other) {
    if (&other == this) return;
    // The clones are made before the old items go, as other may belong to one of them.
    const int n = other.GetSize();
    // Null for an empty source or a failed allocation; either way the old items go and this array
    // ends up empty.
    cBase** data = Alloc(n);
    cMemPool* pool = data ? cMemPool::GetPool(this) : nullptr;
    for (int i = 0; data && i < n; ++i) {
        const cBase* source = other.m_pData[i];
        data[i] = source ? source->Clone(pool, m_pOwner) : nullptr;
    }
    RemoveAll();
    m_pData = data;
}

void cBaseArray<cBase>::Initialize(cMemPool* pool) {
    const int n = GetSize();
    for (int i = 0; i < n; ++i)
        if (m_pData[i]) m_pData[i]->Initialize(pool, true);
}

#if !defined(KG_FINAL)
void cBaseArray<cBase>::Write(cWriteBlock& block) const {
    const int n = GetSize();
    block.WriteU32(static_cast<uint32_t>(n));
    // Empty positions are written too, so each item returns to its own index on reading.
    for (int i = 0; i < n; ++i) block.WriteObjectRef(m_pData[i]);
}
#endif

// With 40 bytes left, at most 10 records can follow, so a count of 11 is refused before anything
// is allocated; MAX_SIZE may lower the limit further.
bool cBaseArray<cBase>::CountFits(cReadBlock& block, uint32_t count) {
    const uint32_t room = block.GetBytesLeft() / MIN_RECORD_SIZE;
    const uint32_t limit = room < MAX_SIZE ? room : MAX_SIZE;
    if (count <= limit) return true;
    cLogError("Array count [%u] in [%s] exceeds the [%u] items the block can hold; array not read.", count,
              block.GetFile().GetPath(), limit);
    // What follows is this array's records, which cannot be told apart from the fields after it.
    block.FailBlock();
    return false;
}

bool cBaseArray<cBase>::ReadItems(cReadBlock& block, const cType* required) {
    const uint32_t count = block.ReadU32();
    if (!CountFits(block, count)) return false;
    const int n = static_cast<int>(count);
    SetSize(n);
    if (GetSize() != n) {
        // No storage (the pool reports it): the records are passed over, so what follows still reads.
        for (int i = 0; i < n; ++i) block.SkipObjectRef();
        return false;
    }
    cMemPool* pool = n > 0 ? cMemPool::GetPool(this) : nullptr;
    bool ok = true;
    // ReadObject stands left of && so that later records are still read after one fails.
    for (int i = 0; i < n; ++i) ok = block.ReadObject(pool, m_pOwner, m_pData[i], required) && ok;
    return ok;
}
