/*
 * Keeps an ordered list of named entries and finds them by index or by a handle that carries an
 * index. AddEntry stamps an entry's place into its handle, and the handle lookups all go through
 * GetSubItem, which believes an index only while the entry found there still has that same handle.
 */
#include "gcgamecore/gcenumeration.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcobjectpart.h"

cCLASS_TYPE(gcEnumerationEntry, "Enumeration Entry", 170, cNamed);
cCLASS_TYPE(gcEnumeration, "Enumeration", 171, cObject);
cCLASS_STARTUP(gcEnumerationGroup);

void gcEnumerationEntry::CopyFrom(const cBase* source) {
    const gcEnumerationEntry* from = DynamicCast<gcEnumerationEntry>(source);
    if (!from || from == this) return;
    cNamed::operator=(*from);
    m_Handle = from->m_Handle;
}

#if !defined(KG_FINAL)
void gcEnumeration::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcEnumeration::Read(cFile& file, cMemPool* pool) { return gcObjectPart::Read(*this, file, pool); }

void gcEnumeration::CopyFrom(const cBase* source) {
    const gcEnumeration* from = DynamicCast<gcEnumeration>(source);
    if (!from || from == this) return;
    cObject::operator=(*from);
    m_Entries.Copy(from->m_Entries);
}

gcEnumerationEntry* gcEnumeration::GetEntry(int i) const {
    return i >= 0 && i < m_Entries.GetSize() ? m_Entries[i] : nullptr;
}

// An index out of range leaves out untouched; a null entry within range still writes a placeholder
// name.
void gcEnumeration::GetEntryName(int i, char* out, int size) const {
    if (i < 0 || i >= m_Entries.GetSize() || !out || size <= 0) return;
    const gcEnumerationEntry* entry = m_Entries[i];
    cStrCopyN(out, entry ? entry->GetName() : "<none>", size);
}

void gcEnumeration::AddEntry(gcEnumerationEntry* entry, EntryRef& ref) {
    m_Entries.Add(entry);
    // The entry is in the list by now, so the size less one is its own index: the third entry gets
    // 2.
    entry->m_Handle.Set(static_cast<uint32_t>(m_Entries.GetSize() - 1));
    ref = EntryRef(this, entry->m_Handle);
}

bool gcEnumeration::HasSubItem(EntryPair item, int offset) const {
    return GetSubItem(item, offset) != nullptr;
}

gcEnumerationEntry* gcEnumeration::GetSubItem(EntryPair item, int offset) const {
    if (item.GetValue() == 0) return nullptr;
    const int index = item.GetIndex();
    const gcEnumerationEntry* entry = GetEntry(index);
    // The offset counts only from a handle that still matches. A match at index 2 with offset 1
    // gives entry 3, or null past the end.
    if (!entry || entry->m_Handle != item) return nullptr;
    return GetEntry(index + offset);
}

gcEnumeration::EntryRef gcEnumeration::GetSubHandle(EntryPair item, int offset) const {
    const gcEnumerationEntry* entry = GetSubItem(item, offset);
    return EntryRef(this, entry ? entry->m_Handle : EntryPair());
}
