#pragma once
// A named list of region sets of a map.
//
// Type "gcRegionSetGroup", "Region Set Group", id 275, parent cNamed. Its record is a version-1
// block (only 1 read): the cNamed part and the sets as an array of owned objects.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cnamed.h"
#include "gcgamecore/gcgame/gcregionset.h"

class gcRegionSetGroup : public cNamed {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcRegionSetGroup(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The index of the set with the id; -1 when none.
    int FindSet(int32_t id) const;
    // The index of the first set holding the pair; -1 when none.
    int FindSetWithRegions(const cGUID* pair) const;
    // The set's name, or "???" for an empty or missing entry.
    void DescribeSet(int index, char* out, int size) const;
    // The set at index; null outside the list or for an empty entry.
    gcRegionSet* GetSet(int index) const;
    int GetNumSets() const { return m_sets.GetSize(); }
    // Drops the stored states of both regions of the set, or of every set for a negative index.
    void ClearState(int index) const;
    // Forwards to the map's check of its initial set, when a map exists.
    static void CheckInitialSet();

    cBaseArray<gcRegionSet> m_sets{this};

private:
    struct Record;
};
