#pragma once
// The body of the sets that own one object per entry of their enumeration (animation
// configurations, attacks): element i belongs to entry i, and a position may be null. Sets live in
// arrays of their owners (controller templates); the statics search such an array by enumeration,
// by entry, and back from an element to its set and entry, which is how an element is named on the
// network: a found bit, then the set index in SET_INDEX_BITS and the entry index in
// ENTRY_INDEX_BITS (unsigned, in the short form when asked).
//
// A concrete set derives from gcOwnedSetT<Element> and declares its record over it:
//     cRecord<Set, gcNamedSet, 1, 1, cField<&Set::m_Elements>, cOnRead<&Set::InitializeAfterRead>>
// (the gcNamedSet block, the u32 count, each element as an owned object; then the set is fitted to
// its enumeration).

#include "ccore/cbasearray.h"
#include "ccore/cbitstream.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcnamedset.h"

// Reports an element whose indexes the network form cannot carry (it names maxSets sets and
// maxEntries entries).
void gcOwnedSetReportUnsendable(const cBase* element, int setIndex, int entryIndex, int maxSets,
                                int maxEntries);

template <class Element>
class gcOwnedSetT : public gcNamedSet {
public:
    using ElementType = Element;
    // Widths of the network form's indexes: 32 sets, 64 entries.
    static constexpr int SET_INDEX_BITS = 5;
    static constexpr int ENTRY_INDEX_BITS = 6;

    explicit gcOwnedSetT(cBase* owner) : gcNamedSet(owner) {}

    // The set's count: exactly n positions, new ones null, those cut off deleted.
    void SetSize(int n) override { m_Elements.SetSize(n); }
    int GetSize() const override { return m_Elements.GetSize(); }

    // The element at index; null outside the set.
    Element* GetAt(int index) const {
        return index >= 0 && index < m_Elements.GetSize() ? m_Elements.GetAt(index) : nullptr;
    }
    // The element of an entry of this set's enumeration; null for an entry of another
    // enumeration, one the enumeration no longer holds, or one past the set's end.
    Element* Find(const gcEnumerationEntryRef& name) const {
        if (name.GetOwnerHandle() != m_hNames) return nullptr;
        return GetAt(name.GetIndex());
    }

    // The index of the first set of sets keyed by the enumeration; -1 when none (or for none).
    template <class Set>
    static int FindSet(const cBaseArray<Set>& sets, const gcEnumeration* names) {
        if (!names) return -1;
        for (int i = 0; i < sets.GetSize(); ++i) {
            const Set* set = sets.GetAt(i);
            if (set && set->m_hNames == names) return i;
        }
        return -1;
    }
    // The element of the entry in the first set keyed by its enumeration; null when there is no
    // such set or it holds nothing there.
    template <class Set>
    static Element* Find(const cBaseArray<Set>& sets, const gcEnumerationEntryRef& name) {
        const int set = FindSet(sets, name.GetOwner());
        return set < 0 ? nullptr : sets.GetAt(set)->Find(name);
    }
    // The first set holding element, and its position there; false, with both -1, when no set
    // holds it (or for null).
    template <class Set>
    static bool FindIndex(const cBaseArray<Set>& sets, const Element* element, int& setIndex,
                          int& entryIndex) {
        setIndex = entryIndex = -1;
        if (!element) return false;
        for (int i = 0; i < sets.GetSize(); ++i) {
            const Set* set = sets.GetAt(i);
            const int entry = set ? set->m_Elements.Find(element) : -1;
            if (entry < 0) continue;
            setIndex = i;
            entryIndex = entry;
            return true;
        }
        return false;
    }

    // The network form of element among the sets. An element that no set holds, or whose indexes
    // do not fit their widths (reported), goes as not found; false when the stream overflowed.
    template <class Set>
    static bool TransferIndex(cBitStreamWriter& writer, const cBaseArray<Set>& sets, const Element* element,
                              bool shortForm = false) {
        int setIndex = -1;
        int entryIndex = -1;
        bool found = FindIndex(sets, element, setIndex, entryIndex);
        if (found && (setIndex >= (1 << SET_INDEX_BITS) || entryIndex >= (1 << ENTRY_INDEX_BITS))) {
            gcOwnedSetReportUnsendable(element, setIndex, entryIndex, 1 << SET_INDEX_BITS,
                                       1 << ENTRY_INDEX_BITS);
            found = false;
        }
        bool ok = writer.TransferBool(found);
        if (!found) return ok;
        ok = writer.TransferU(static_cast<uint32_t>(setIndex), SET_INDEX_BITS, shortForm) && ok;
        return writer.TransferU(static_cast<uint32_t>(entryIndex), ENTRY_INDEX_BITS, shortForm) && ok;
    }
    // Reads that form: the element at the indexes, null when not found or when they name no set
    // or no element of these sets.
    template <class Set>
    static Element* ReadIndex(cBitStreamReader& reader, const cBaseArray<Set>& sets, bool shortForm = false) {
        if (!reader.ReadBool()) return nullptr;
        const int setIndex = static_cast<int>(reader.ReadU(SET_INDEX_BITS, shortForm));
        const int entryIndex = static_cast<int>(reader.ReadU(ENTRY_INDEX_BITS, shortForm));
        const Set* set = setIndex < sets.GetSize() ? sets.GetAt(setIndex) : nullptr;
        return set ? set->GetAt(entryIndex) : nullptr;
    }

    cBaseArray<Element> m_Elements{this};
};
