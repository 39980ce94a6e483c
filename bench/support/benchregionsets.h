#pragma once
// The map's one group of region sets ("All") for the benchmarks of the region store: the regions
// 0..last, two a set, with the map's region index made from them.

#include "ccore/cguid.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"

template <class GuidOf>
void AddBenchRegionSets(gcMap& map, int last, GuidOf guidOf) {
    cMemPool* pool = cMemPool::GetPool(&map);
    auto* group = static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(pool, &map));
    group->SetName("All");
    map.m_regionSetGroups.Add(group);
    for (int i = 0; i <= last; i += 2) {
        auto* set = static_cast<gcRegionSet*>(cNewObject<gcRegionSet>(pool, group));
        set->m_aRegions[0] = guidOf(i);
        set->m_aRegions[1] = guidOf(i + 1);
        group->m_sets.Add(set);
    }
    map.Initialize(pool, false);
}
