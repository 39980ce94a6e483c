#pragma once
// A named list of named entries in the game data (table columns, named-set values, categories,
// messages), a numeric range of numbered entries without entry objects, or a view of a base
// enumeration that answers every question. Scripts name entries by gcEnumerationEntryRef; this
// class answers for them as the owner of ccore/csubhandle.h (GetSubItem, HasSubItem, GetSubHandle).
//
// Type "gcEnumeration", "Enumeration", id 171, parent cObject, folder "Enumerations", extension
// "enu", flags 5. Its record is a version-3 block (1 to 3): the cObject part, the entries as an
// array of owned objects, then from version 2 the flags byte and the numeric count (u32), from
// version 3 the base's reference; the replicated flag is recomputed after reading.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"

template <class T>
class cArray;

class gcEnumeration : public cObject {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr const char* TYPE_DIRECTORY = "Enumerations";
    static constexpr const char* TYPE_EXTENSION = "enu";
    static constexpr uint32_t TYPE_FLAGS = 5;
    // m_nFlags: some entry is replicated (recomputed after loading); the enumeration is numeric.
    static constexpr uint8_t ENUMF_REPLICATED = 1;
    static constexpr uint8_t ENUMF_NUMERIC = 2;
    // Bases followed at most; a longer chain is taken for a loop.
    static constexpr int MAX_BASES = 16;

    using EntryPair = cHandlePair<gcEnumerationEntry>;

    static cType* Type();

    explicit gcEnumeration(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Without a resolving base, ENUMF_REPLICATED is set again from the entries.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, every entry, then the base when it resolves.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, clones of the entries, flags, count and base.
    void CopyFrom(const cBase* source) override;

    // The queries below are answered by the base when one resolves (references still name this
    // enumeration).
    // The numeric count, or the number of slots (empty ones counted).
    int GetNumEntries() const;
    bool IsNumeric() const;
    // (this, entry i): numeric (i & 0xFFFF) | 0x10000; else the slot's handle, item 0 for an empty
    // or missing slot.
    gcEnumerationEntryRef GetEntry(int i) const;
    // "%i" for numeric ones; the entry's name, "<none>" for an empty slot, nothing out of range.
    void GetEntryName(int i, char* out, int size) const;
    // The entry offset places after the one the pair names, when both are held; null otherwise and
    // for numeric enumerations.
    gcEnumerationEntry* GetSubItem(EntryPair item, int offset) const;
    // Whether the pair names a held entry (numeric: an index below the count) and the one offset
    // places after it exists.
    bool HasSubItem(EntryPair item, int offset) const;
    // (this, the entry offset places after the one named): item 0 below index 0 and for entries not
    // held; past the end the warning "Invalid enumeration offset [%i] for enumeration [%s]";
    // numeric ones have no upper bound.
    gcEnumerationEntryRef GetSubHandle(EntryPair item, int offset) const;
    // The names the game's scripts use for the three above.
    gcEnumerationEntry* FindEntry(EntryPair item, int offset) const { return GetSubItem(item, offset); }
    bool IsValidEntry(EntryPair item, int offset) const { return HasSubItem(item, offset); }
    gcEnumerationEntryRef OffsetEntry(EntryPair item, int offset) const { return GetSubHandle(item, offset); }
    // Numeric: ENUMF_REPLICATED; else whether slot i holds a replicated entry.
    bool IsEntryReplicated(int i) const;
    bool HasReplicatedEntries() const;

    // Editing. Appends the entry with a handle made from its index; out names it.
    void AddEntry(gcEnumerationEntry* entry, gcEnumerationEntryRef& out);
    // A reference for every slot that holds an entry, in order; returns the count.
    int GetEntryRefs(cArray<gcEnumerationEntryRef>& out) const;
    // Gives every entry without a handle one made from its slot.
    void AssignEntryHandles();
    // Switching on empties the entries of a list enumeration.
    void SetNumeric(bool numeric);

    // The enumeration that answers: the end of the base chain, or this one without a base or when
    // the chain loops ("Enumeration [%s] has a cyclic base", reported once).
    const gcEnumeration& GetAnswering() const;

    cBaseArray<gcEnumerationEntry> m_Entries{this};
    uint8_t m_nFlags = 0;
    uint32_t m_nNumericCount = 0;
    cHandleT<gcEnumeration> m_hBase;

private:
    struct Record;

    // The entry in slot i, null for an empty slot or outside the slots.
    gcEnumerationEntry* GetSlot(int i) const;
    // True when slot idx holds the entry of the pair.
    bool HoldsPair(EntryPair item) const;
    void RecomputeReplicated();
    void OnRead() { Initialize(nullptr, false); }

    mutable bool m_bCycleReported = false;
};

// The group of enumerations: id 172, "EnumerationGroup".
cGROUP_CLASS(gcEnumerationGroup, gcEnumeration, 172);
