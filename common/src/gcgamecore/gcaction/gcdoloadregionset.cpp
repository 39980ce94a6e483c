/*
 * Loads a region set of the current map, chosen by id or by a group and set index. On a server,
 * Execute first broadcasts the regions to the clients; it then starts its own load and passes the
 * map pointers to this action's two event lists. Because the map may still refer to those lists
 * later, the destructor and the copy hook both make it forget them.
 */
#include "gcgamecore/gcaction/gcdoloadregionset.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

cCLASS_STARTUP(gcDoLoadRegionSet);

gcDoLoadRegionSet::~gcDoLoadRegionSet() { ForgetEvents(); }

void gcDoLoadRegionSet::ForgetEvents() {
    if (gcMap* map = gcMap::Get()) {
        map->ForgetRegionLoadEvents(&m_preLoad);
        map->ForgetRegionLoadEvents(&m_postLoad);
    }
}

// Only this object's own lists are withdrawn; the other action keeps its pending events.
void gcDoLoadRegionSet::ForgetEventsOnCopy(const gcDoLoadRegionSet&) { ForgetEvents(); }

void gcDoLoadRegionSet::Select(const gcMap& map, int& group, int& set) const {
    group = set = -1;
    if (m_bByIndex) {
        // By index an empty value means 0, so two empty values select group 0, set 0. An id that
        // is not found gives -1 for both instead.
        group = m_group.Get() ? gcValue::ToIndex(m_group.GetFloat()) : 0;
        set = m_set.Get() ? gcValue::ToIndex(m_set.GetFloat()) : 0;
    } else if (!map.FindRegionSetById(m_nRegionSetId, &group, &set)) {
        group = set = -1;
    }
}

float gcDoLoadRegionSet::Execute() {
    if (!gcNetGame::IsServerOrCinematic()) return 0.0f;
    gcMap* map = gcMap::Get();
    if (!map) return 0.0f;
    int group = -1, set = -1;
    Select(*map, group, set);
    if (gcNetGame::IsServer()) {
        // The clients hear of the pair's regions; a pair that names no set sends none.
        const gcRegionSet* named = map->GetRegionSet(group, set);
        gcMsgLoadRegions message(named ? named->m_aRegions : nullptr, false);
        gcNetGame::Broadcast(nwConnection::RELIABLE_CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP);
        // The message carries only the regions, not the event lists, so filled lists are reported
        // on a server. The load still goes ahead with them.
        if (!m_preLoad.IsEmpty() || !m_postLoad.IsEmpty())
            cREPORT("gcDoLoadRegionSet: contains onPreRegionLoad/onPostRegionLoad actions.");
    }
    return map->LoadRegion(group, set, &m_preLoad, &m_postLoad, m_bForeground, false) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcDoLoadRegionSet::Describe(cTextWriter& text) const {
    const gcMap* map = gcMap::Get();
    if (!map) {
        text.Append("LoadRegionSet( [?\?\?] ) // no loaded map");
        return;
    }
    text.Append("LoadRegionSet( ");
    if (m_bByIndex) {
        m_group.Describe(text);
        text.Append(", ");
        m_set.Describe(text);
    } else {
        char name[256];
        map->DescribeRegionSet(m_nRegionSetId, name, sizeof(name));
        text.Append("[");
        text.Append(name);
        text.Append("]");
    }
    text.Append(" )");
}
#endif
