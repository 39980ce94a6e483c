/*
 * Looks up region sets by index, by id or by a pair of region GUIDs, and clears the map's state
 * for the regions they hold. The searches return -1 when nothing matches, and GetSet answers null
 * for that as for an index past the end, so their results can be passed on unchecked. Entries of
 * m_sets may be null, which the loops test for.
 */
#include "gcgamecore/gcgame/gcregionsetgroup.h"

#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcgame/gcmap.h"

cCLASS(gcRegionSetGroup, "Region Set Group", 275,
       cRecord<gcRegionSetGroup, cNamed, gcRegionSetGroup::VERSION, gcRegionSetGroup::VERSION,
               cField<&gcRegionSetGroup::m_sets>>);
cCLASS_FOREACH(gcRegionSetGroup);

gcRegionSet* gcRegionSetGroup::GetSet(int index) const {
    return index >= 0 && index < m_sets.GetSize() ? m_sets.GetAt(index) : nullptr;
}

int gcRegionSetGroup::FindSet(int32_t id) const {
    for (int i = 0; i < m_sets.GetSize(); ++i)
        if (m_sets.GetAt(i) && m_sets.GetAt(i)->GetId() == id) return i;
    return -1;
}

int gcRegionSetGroup::FindSetWithRegions(const cGUID* pair) const {
    for (int i = 0; i < m_sets.GetSize(); ++i)
        if (m_sets.GetAt(i) && m_sets.GetAt(i)->HasRegions(pair)) return i;
    return -1;
}

void gcRegionSetGroup::DescribeSet(int index, char* out, int size) const {
    if (const gcRegionSet* set = GetSet(index))
        set->Describe(out, size);
    else
        std::snprintf(out, static_cast<size_t>(size), "???");
}

// A negative index clears the regions of every set; otherwise only the set at that index is
// cleared.
void gcRegionSetGroup::ClearState(int index) const {
    gcMap* map = gcMap::Get();
    if (!map) return;
    for (int i = 0; i < m_sets.GetSize(); ++i) {
        const gcRegionSet* set = m_sets.GetAt(i);
        if (!set || (index >= 0 && i != index)) continue;
        for (int r = 0; r < gcRegionSet::NUM_REGIONS; ++r) map->ClearRegionState(set->GetRegion(r));
    }
}

void gcRegionSetGroup::CheckInitialSet() {
    if (gcMap* map = gcMap::Get()) map->CheckInitialRegionSet();
}
