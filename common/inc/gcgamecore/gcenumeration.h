#pragma once
// An enumeration: an ordered list of named entries, each with a handle of its own, that names the
// messages of state machines, the values of named sets and the columns of tables.
// TODO(script): the script runtime's enumerations replace this: numeric enumerations, the
// replicated entries and the record; until then the record keeps the cObject part only.

#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandlepair.h"
#include "ccore/cnamed.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"

class gcEnumerationEntry : public cNamed {
public:
    // "gcEnumerationEntry", "Enumeration Entry", id 170, parent cNamed.
    static cType* Type();

    explicit gcEnumerationEntry(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
    void CopyFrom(const cBase* source) override;

    cHandlePair<gcEnumerationEntry> m_Handle;
};

class gcEnumeration : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Enumerations";
    static constexpr const char* TYPE_EXTENSION = "enu";
    static constexpr uint32_t TYPE_FLAGS = 0x5;

    using EntryPair = cHandlePair<gcEnumerationEntry>;
    using EntryRef = cSubHandle<gcEnumeration, gcEnumerationEntry>;

    // "gcEnumeration", "Enumeration", id 171, parent cObject, in "Enumerations" with extension
    // "enu", flags 5.
    static cType* Type();

    explicit gcEnumeration(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Number of entry slots, empty ones counted.
    int GetNumEntries() const { return m_Entries.GetSize(); }
    // The entry in slot i; null for an empty slot or an index outside the list.
    gcEnumerationEntry* GetEntry(int i) const;
    // The entry's name into out ("<none>" for an empty slot); nothing written outside the list.
    void GetEntryName(int i, char* out, int size) const;
    // Appends the entry with a handle made from its new index; ref names it.
    void AddEntry(gcEnumerationEntry* entry, EntryRef& ref);

    // The owner operations of entry references (ccore/csubhandle.h).
    bool HasSubItem(EntryPair item, int offset) const;
    gcEnumerationEntry* GetSubItem(EntryPair item, int offset) const;
    EntryRef GetSubHandle(EntryPair item, int offset) const;

private:
    cBaseArray<gcEnumerationEntry> m_Entries{this};
};

cGROUP_CLASS(gcEnumerationGroup, gcEnumeration, 172);
