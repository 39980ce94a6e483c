#pragma once
// The body of the sets that own one object per entry of their enumeration (animation
// configurations, attacks): element i belongs to entry i, and a position may be null. Sets live in
// arrays of their owners (controller templates); the statics search such an array by enumeration,
// by entry, and back from an element to its set and entry, which is how an element is named on the
// network.
//
// A concrete set derives from gcOwnedSetT<Element> and declares its record over it:
//     cRecord<Set, gcNamedSet, 1, 1, cField<&Set::m_Elements>, cOnRead<&Set::InitializeAfterRead>>
// (the gcNamedSet block, the u32 count, each element as an owned object; then the set is fitted to
// its enumeration).

#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcnamedset.h"

template <class Element>
class gcOwnedSetT : public gcNamedSet {
public:
    using ElementType = Element;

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

    cBaseArray<Element> m_Elements{this};
};
