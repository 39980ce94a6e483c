/*
 * Keeps strings in numbered slots and finds them by handle. A handle gives the slot index, and the
 * string there must carry the same handle, so strings need theirs from SetString, AddString or
 * AssignStringHandles before refs to them can resolve.
 */
#include "gcgamecore/gcscript/gcstringtable.h"

#include "ccore/cclass.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"

cCLASS(gcStringTable, "StringTable", 284,
       cRecord<gcStringTable, cObject, gcStringTable::VERSION, 1, cField<&gcStringTable::strings>,
               cField<&gcStringTable::m_bStoredFlag, 2>>);
cCLASS_FOREACH(gcStringTable);
cCLASS_STARTUP(gcStringTableGroup);

gcString* gcStringTable::GetString(int i) const {
    return i >= 0 && i < strings.GetSize() ? strings[i] : nullptr;
}

// Null or empty text empties the slot instead of storing an empty string. Text for an empty slot
// creates the string there with a handle made from the slot; an existing string keeps its handle,
// so refs to it stay good.
void gcStringTable::SetString(int i, const char16_t* text) {
    cASSERTEXPR((i >= 0) && (i < strings.GetSize()), "( nIndex >= 0 ) && ( nIndex < strings.GetSize( ) )",
                nullptr);
    if (i < 0 || i >= strings.GetSize()) return;
    if (!text || !text[0]) {
        strings.SetAt(i, nullptr);
        return;
    }
    gcString* string = strings[i];
    if (!string) {
        string = static_cast<gcString*>(cNewObject<gcString>(cMemPool::GetPool(this), this));
        if (!string) return;
        string->m_Handle.Set(static_cast<uint32_t>(i));
        strings.SetAt(i, string);
    }
    string->SetText(text);
}

// The handle is checked against its own slot first, and only then is the offset applied; GetString
// turns a result outside the table into null.
gcString* gcStringTable::FindString(StringPair h, int offset) const {
    if (h.GetValue() == 0) return nullptr;
    const int index = h.GetIndex();
    const gcString* named = GetString(index);
    if (!named || named->m_Handle != h) return nullptr;
    return GetString(index + offset);
}

bool gcStringTable::IsValidString(StringPair h, int offset) const { return FindString(h, offset) != nullptr; }

// The ref names this table even when no string is found; only its handle is empty then.
gcStringRef gcStringTable::OffsetString(StringPair h, int offset) const {
    const gcString* string = FindString(h, offset);
    return gcStringRef(this, string ? string->m_Handle : StringPair());
}

// The string must not be null. Its handle is taken after the append, when its slot is the last
// one.
void gcStringTable::AddString(gcString* string, gcStringRef& ref) {
    strings.Add(string);
    string->m_Handle.Set(static_cast<uint32_t>(strings.GetSize() - 1));
    ref = gcStringRef(this, string->m_Handle);
}

void gcStringTable::AssignStringHandles() {
    for (int i = 0; i < strings.GetSize(); ++i)
        if (gcString* string = strings[i]; string && string->m_Handle.GetValue() == 0)
            string->m_Handle.Set(static_cast<uint32_t>(i));
}

int gcStringTable::GetStringRefs(cArray<gcStringRef>& refs) const {
    refs.Free();
    for (int i = 0; i < strings.GetSize(); ++i)
        if (const gcString* string = strings[i]) refs.Add(gcStringRef(this, string->m_Handle));
    return refs.GetSize();
}
