/*
 * Holds a list of entries, or just a count when numeric, and finds entries by index, by handle
 * pair or by offset from a pair. Lookups go through GetAnswering to the last enumeration in the
 * chain of bases and use its entries, but the references they return name the enumeration that was
 * asked. AddEntry, GetEntryRefs, AssignEntryHandles and SetNumeric work on the object's own
 * entries instead. A pair joins a slot index with a serial and is valid only while the entry in
 * that slot carries the same pair.
 */
#include "gcgamecore/gcscript/gcenumeration.h"

#include <climits>
#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

cCLASS(gcEnumeration, "Enumeration", 171,
       cRecord<gcEnumeration, cObject, gcEnumeration::VERSION, 1, cField<&gcEnumeration::m_Entries>,
               cField<&gcEnumeration::m_nFlags, 2>, cField<&gcEnumeration::m_nNumericCount, 2>,
               cField<&gcEnumeration::m_hBase, 3>, cOnRead<&gcEnumeration::OnRead>>);
cCLASS_FOREACH(gcEnumeration);
cCLASS_STARTUP(gcEnumerationGroup);

namespace {

// Numeric entries carry serial 1.
cHandlePair<gcEnumerationEntry> NumericPair(int64_t index) {
    // The index sits in the low 16 bits and the serial above it, so index 5 gives 0x10005. The
    // serial keeps index 0 apart from the empty pair, whose value is 0. Indices up to 65535 give
    // distinct pairs.
    return cHandlePair<gcEnumerationEntry>((static_cast<uint32_t>(index) & 0xFFFFu) | 0x10000u);
}

}  // namespace

void gcEnumeration::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    // With a base the flag is left alone, because the base answers the questions about
    // replication.
    if (m_hBase.Get()) return;
    RecomputeReplicated();
}

void gcEnumeration::RecomputeReplicated() {
    // Cleared before the scan, so that the flag goes away once no entry is replicated.
    m_nFlags = static_cast<uint8_t>(m_nFlags & ~ENUMF_REPLICATED);
    for (int i = 0, n = m_Entries.GetSize(); i < n; ++i) {
        const gcEnumerationEntry* entry = m_Entries[i];
        if (entry && entry->IsReplicated()) m_nFlags |= ENUMF_REPLICATED;
    }
}

const gcEnumeration& gcEnumeration::GetAnswering() const {
    const gcEnumeration* current = this;
    for (int i = 0; i < MAX_BASES; ++i) {
        const gcEnumeration* base = current->m_hBase.Get();
        if (!base) return *current;
        current = base;
    }
    // The loop moves on without testing the last enumeration it reaches. This check keeps a chain
    // of exactly MAX_BASES bases valid: with a limit of 2, the second base is tested here.
    if (!current->m_hBase.Get()) return *current;
    // Bases come from files: a chain that comes back to itself would recurse without end.
    if (!m_bCycleReported) {
        // Set once per object, so that repeated lookups do not fill the log.
        m_bCycleReported = true;
        cLogWarning("Enumeration [%s] has a cyclic base", GetName());
    }
    // Falling back to its own entries gives the caller a usable answer. A chain that is merely
    // longer than MAX_BASES ends here as well.
    return *this;
}

gcEnumerationEntry* gcEnumeration::GetSlot(int i) const {
    return i >= 0 && i < m_Entries.GetSize() ? m_Entries[i] : nullptr;
}

bool gcEnumeration::HoldsPair(EntryPair item) const {
    // An entry without an assigned handle also has the value 0, so without this test the empty
    // pair could match it.
    if (item.GetValue() == 0) return false;
    const gcEnumerationEntry* entry = GetSlot(item.GetIndex());
    // Comparing the whole pair checks the serial too, so a pair kept from an earlier entry of this
    // slot does not match.
    return entry && entry->m_Handle == item;
}

int gcEnumeration::GetNumEntries() const {
    const gcEnumeration& e = GetAnswering();
    // A count above INT_MAX is capped, as the cast alone could make it negative.
    if (e.m_nFlags & ENUMF_NUMERIC)
        return static_cast<int>(e.m_nNumericCount > INT_MAX ? INT_MAX : e.m_nNumericCount);
    return e.m_Entries.GetSize();
}

bool gcEnumeration::IsNumeric() const { return (GetAnswering().m_nFlags & ENUMF_NUMERIC) != 0; }

gcEnumerationEntryRef gcEnumeration::GetEntry(int i) const {
    const gcEnumeration& e = GetAnswering();
    // The index is not compared with the count here; HasSubItem makes that check.
    if (e.m_nFlags & ENUMF_NUMERIC) return gcEnumerationEntryRef(this, NumericPair(i));
    // A bad index or an empty slot gives a reference with this enumeration as owner and no entry.
    const gcEnumerationEntry* entry = e.GetSlot(i);
    return gcEnumerationEntryRef(this, entry ? entry->m_Handle : EntryPair());
}

// For an index outside a non-numeric list nothing is written, so the caller's buffer keeps its
// content.
void gcEnumeration::GetEntryName(int i, char* out, int size) const {
    if (!out || size <= 0) return;
    const gcEnumeration& e = GetAnswering();
    if (e.m_nFlags & ENUMF_NUMERIC) {
        cStrFormatN(out, size, "%i", i);
    } else if (i >= 0 && i < e.m_Entries.GetSize()) {
        const gcEnumerationEntry* entry = e.GetSlot(i);
        cStrCopyN(out, entry ? entry->GetName() : "<none>", size);
    }
}

gcEnumerationEntry* gcEnumeration::GetSubItem(EntryPair item, int offset) const {
    const gcEnumeration& e = GetAnswering();
    // Numeric enumerations have no entry objects, so they give null here even for a valid pair;
    // GetSubHandle serves them.
    if ((e.m_nFlags & ENUMF_NUMERIC) || !e.HoldsPair(item)) return nullptr;
    // The sum is made in 64 bits, since index 5 plus an offset of 2147483647 would overflow an
    // int.
    const int64_t target = static_cast<int64_t>(item.GetIndex()) + offset;
    return target >= 0 && target < e.m_Entries.GetSize() ? e.GetSlot(static_cast<int>(target)) : nullptr;
}

bool gcEnumeration::HasSubItem(EntryPair item, int offset) const {
    if (item.GetValue() == 0) return false;
    const gcEnumeration& e = GetAnswering();
    const int64_t index = item.GetIndex();
    const int64_t target = index + offset;
    if (target < 0) return false;
    // Start and target must both lie below the count. With a count of 10 and a pair at index 8,
    // offset 1 reaches 9 and passes, while offset 2 reaches 10 and fails.
    if (e.m_nFlags & ENUMF_NUMERIC) return index < e.m_nNumericCount && target < e.m_nNumericCount;
    return target < e.m_Entries.GetSize() && e.HoldsPair(item) && e.GetSlot(static_cast<int>(target));
}

gcEnumerationEntryRef gcEnumeration::GetSubHandle(EntryPair item, int offset) const {
    const gcEnumeration& e = GetAnswering();
    // An empty pair counts from index 0. In a numeric enumeration offset 3 then gives entry 3; in
    // a listed one HoldsPair refuses the empty pair below and the result has no entry.
    const int64_t index = item.GetValue() ? item.GetIndex() : 0;
    const int64_t target = index + offset;
    if (target < 0) return gcEnumerationEntryRef(this, EntryPair());
    if (e.m_nFlags & ENUMF_NUMERIC) return gcEnumerationEntryRef(this, NumericPair(target));
    // Running past the end of a list is logged, whereas a negative target returned above without a
    // message.
    if (target >= e.m_Entries.GetSize() || index >= e.m_Entries.GetSize()) {
        cLogWarning("Invalid enumeration offset [%i] for enumeration [%s]", offset, GetName());
        return gcEnumerationEntryRef(this, EntryPair());
    }
    const gcEnumerationEntry* entry = e.HoldsPair(item) ? e.GetSlot(static_cast<int>(target)) : nullptr;
    return gcEnumerationEntryRef(this, entry ? entry->m_Handle : EntryPair());
}

bool gcEnumeration::IsEntryReplicated(int i) const {
    const gcEnumeration& e = GetAnswering();
    // For a numeric enumeration one flag answers for all its values, whatever the index.
    if (e.m_nFlags & ENUMF_NUMERIC) return (e.m_nFlags & ENUMF_REPLICATED) != 0;
    const gcEnumerationEntry* entry = e.GetSlot(i);
    return entry && entry->IsReplicated();
}

bool gcEnumeration::HasReplicatedEntries() const { return (GetAnswering().m_nFlags & ENUMF_REPLICATED) != 0; }

void gcEnumeration::AddEntry(gcEnumerationEntry* entry, gcEnumerationEntryRef& out) {
    // Until the entry is stored, the caller's reference names the enumeration without an entry.
    out = gcEnumerationEntryRef(this, EntryPair());
    if (!entry) return;
    m_Entries.Add(entry);
    const int index = m_Entries.GetSize() - 1;
    // The handle is assigned only when the entry really stands in the last slot; otherwise it
    // stays untouched and the reference has no entry.
    if (index < 0 || m_Entries[index] != entry) return;
    entry->m_Handle.Set(static_cast<uint32_t>(index));
    out = gcEnumerationEntryRef(this, entry->m_Handle);
}

int gcEnumeration::GetEntryRefs(cArray<gcEnumerationEntryRef>& out) const {
    // The output is emptied first and empty slots are skipped, so a position in it can differ from
    // the entry's index.
    out.SetSize(0, gcEnumerationEntryRef());
    for (int i = 0, n = m_Entries.GetSize(); i < n; ++i)
        if (const gcEnumerationEntry* entry = m_Entries[i])
            out.Add(gcEnumerationEntryRef(this, entry->m_Handle));
    return out.GetSize();
}

void gcEnumeration::AssignEntryHandles() {
    for (int i = 0, n = m_Entries.GetSize(); i < n; ++i) {
        gcEnumerationEntry* entry = m_Entries[i];
        // Handles already assigned are kept, since stored references are matched against them.
        if (entry && entry->m_Handle.GetValue() == 0) entry->m_Handle.Set(static_cast<uint32_t>(i));
    }
}

void gcEnumeration::SetNumeric(bool numeric) {
    // Entries are dropped only on the change to numeric; switching back does not restore them.
    if (numeric && !(m_nFlags & ENUMF_NUMERIC)) m_Entries.RemoveAll();
    m_nFlags = static_cast<uint8_t>(numeric ? (m_nFlags | ENUMF_NUMERIC) : (m_nFlags & ~ENUMF_NUMERIC));
}
