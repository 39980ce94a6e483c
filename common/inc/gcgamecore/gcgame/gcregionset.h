#pragma once
// A pair of regions that the map shows together, one per load slot; an entry without a region
// holds the null GUID. Scripts and the map's initial set name a set by its id, drawn at
// construction from the clock-seeded generator with bit 0 set (never 0).
//
// Type "gcRegionSet", "Region Set", id 254, parent cBase. Its record is a version-2 block (only 2
// read): the cBase part, the id (i32), the region count (u32, at most 2) and the region GUIDs.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cguid.h"

class gcRegionSet : public cBase {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr int NUM_REGIONS = 2;

    static cType* Type();

    explicit gcRegionSet(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The names of its regions as GUID text, joined by ", ".
    void GetName(char* out, int size) const override;
#endif
    // A count above 2 fails the read.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The names of its regions (GUID text) joined by ", ", in every configuration.
    void Describe(char* out, int size) const;
    // Each entry equals one of the pair (a null entry matches a null GUID of the pair).
    bool HasRegions(const cGUID* pair) const;
    // (force, or the GUID belongs to some region set of the map) and the GUID is none of this set's.
    bool IsUnneeded(const cGUID& guid, bool force) const;
    // Appends each valid region GUID not yet in the list; stops at the maximum.
    void CollectRegions(cGUID* list, int& count, int maximum) const;

    int32_t GetId() const { return m_nId; }
    const cGUID& GetRegion(int i) const { return m_aRegions[i & 1]; }

    int32_t m_nId;
    cGUID m_aRegions[NUM_REGIONS];
};
