/*
 * Asks the game for a map change: depending on the operation code it records the next map with its
 * loading screen and region set, flags the running map through EndRunningMap, or both. Execute
 * acts only on a server or in a cinematic. It resolves the map, the screen and the region indices
 * before it changes anything, so an index outside its list leaves the pending request and the
 * running map as they were. It returns 0 when it may not run or something it needs is missing or
 * invalid, and 1 otherwise, even if there was nothing to do.
 */
#include "gcgamecore/gcaction/gcdoloadmap.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

cCLASS_STARTUP(gcDoLoadMap);

namespace {

// The list entry of an index value; false after reporting the index with the text.
bool PickFromList(const cArray<cGUID>& list, const gcValueRef& index, const char* text, cGUID& out) {
    // With 3 entries the indices 0 to 2 are accepted, while 3 and -1 are reported. The output is
    // written only on success.
    const int32_t i = gcValue::ToIndex(index.GetFloat());
    if (i < 0 || i >= list.GetSize()) {
        char message[96];
        // The caller's text serves as the format string, so it must hold exactly one integer
        // conversion.
        std::snprintf(message, sizeof(message), text, static_cast<int>(i));
        cREPORT(message);
        return false;
    }
    out = list[i];
    return true;
}

void EndRunningMap(gcMap* map) {
    if (map) map->SetStateFlag2();
}

}  // namespace

void gcDoLoadMap::DefaultGroup() {
    // The group starts out as a number value instead of empty, taken from this action's own pool
    // if it has one and from the global pool otherwise.
    cMemPool* pool = cMemPool::GetPool(this);
    m_regionSetGroup.Set(
        static_cast<gcValNumber*>(cNewObject<gcValNumber>(pool ? pool : cMemPool::GetGlobal(), this)));
}

bool gcDoLoadMap::ResolveMap(const gcGame& game, cGUID& out) const {
    // A fixed map is taken as it stands; only an index is checked against the game's list.
    if (!m_bMapByIndex) {
        out = m_map;
        return true;
    }
    return PickFromList(game.m_maps, m_mapIndex, "LoadMap: Invalid map index [%i]", out);
}

bool gcDoLoadMap::ResolveLoadingScreen(const gcGame& game, const gcMap* running, cGUID& out) const {
    if (!m_bLoadingScreenByIndex) {
        out = m_loadingScreen;
        return true;
    }
    // A reload without an index keeps the loading screen the running map came with.
    if (m_nOperation == OP_RELOAD_MAP && !m_loadingScreenIndex.Get()) {
        // Without a running map the GUID stays a default one, and Execute reports the missing map
        // later.
        out = running ? running->GetLoadingScreen() : cGUID();
        return true;
    }
    return PickFromList(game.m_loadingScreens, m_loadingScreenIndex,
                        "LoadMap: Invalid loading screen index [%i]", out);
}

int32_t gcDoLoadMap::RegionIndex(const gcValueRef& value) {
    // -1 stands for no choice. An empty value gives it, and so does any negative number: -7
    // becomes -1, while 3 stays 3. No upper limit is applied here.
    if (!value.Get()) return -1;
    const int32_t index = gcValue::ToIndex(value.GetFloat());
    return index < -1 ? -1 : index;
}

float gcDoLoadMap::Execute() {
    if (!gcNetGame::IsServerOrCinematic()) return 0.0f;
    gcGame* game = gcGame::Get();
    if (!game) return 0.0f;
    gcMap* running = gcMap::Get();
    // A code without a case does nothing, and looks nothing up that it could report.
    if (m_nOperation < OP_CHANGE_MAP || m_nOperation > OP_START_MAP) return 1.0f;

    cGUID map;
    // Only these two operations use the map, so the others neither evaluate its index nor fail
    // because of it.
    if ((m_nOperation == OP_CHANGE_MAP || m_nOperation == OP_SET_NEXT_MAP) && !ResolveMap(*game, map))
        return 0.0f;
    cGUID loadingScreen;
    if (m_nOperation != OP_END_MAP && !ResolveLoadingScreen(*game, running, loadingScreen)) return 0.0f;
    const int32_t group = RegionIndex(m_regionSetGroup);
    const int32_t set = RegionIndex(m_regionSet);
    // A map that is already the pending request is not requested again, and the running map is not
    // flagged for it. Only the map GUID is compared, so the same map with another screen or region
    // set counts as a repeat. The other operations ignore this result, since their map is still a
    // default GUID.
    const bool isNext = map == game->GetNextMapRequest().mapGUID;

    switch (m_nOperation) {
        case OP_CHANGE_MAP:
            if (!isNext) {
                // The request is stored before the running map is flagged, so whatever reacts to
                // the flag finds the next map already set.
                game->SetNextMapAndRegionSet(map, loadingScreen, group, set);
                EndRunningMap(running);
            }
            break;
        case OP_SET_NEXT_MAP:
            if (!isNext) game->SetNextMapAndRegionSet(map, loadingScreen, group, set);
            break;
        case OP_RELOAD_MAP:
            if (!running) {
                cREPORT("No map to reload");
                return 0.0f;
            }
            game->SetNextMapAndRegionSet(running->GetGUID(), loadingScreen, group, set);
            EndRunningMap(running);
            break;
        case OP_END_MAP:
            EndRunningMap(running);
            break;
        default:  // OP_START_MAP
            // Uses the GUID the game itself holds, not the running map's; the region indices play
            // no part here.
            game->SetNextMapToLoad(game->GetMapGUID(), loadingScreen, nullptr, 0);
            EndRunningMap(running);
            break;
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
namespace {

// ", " before every part but the first.
void BeginPart(cTextWriter& text, bool& any) {
    if (any) text.Append(", ");
    any = true;
}

void DescribeChoice(cTextWriter& text, bool& any, bool byIndex, const gcValueRef& index, const cGUID& guid) {
    BeginPart(text, any);
    if (byIndex) {
        index.Describe(text);
        return;
    }
    char buffer[CGUID_TEXT_SIZE];
    text.Append(guid.Format(buffer));
}

}  // namespace

void gcDoLoadMap::Describe(cTextWriter& text) const {
    text.Append("?\?\?( ");
    bool any = false;
    // The same tests as in Execute decide which parts are shown, so a map appears only for the two
    // operations that use one.
    if (m_nOperation == OP_CHANGE_MAP || m_nOperation == OP_SET_NEXT_MAP)
        DescribeChoice(text, any, m_bMapByIndex, m_mapIndex, m_map);
    if (m_nOperation != OP_END_MAP)
        DescribeChoice(text, any, m_bLoadingScreenByIndex, m_loadingScreenIndex, m_loadingScreen);
    for (const gcValueRef* value : {&m_regionSetGroup, &m_regionSet}) {
        if (!value->Get()) continue;
        BeginPart(text, any);
        value->Describe(text);
    }
    text.Append(any ? " )" : ")");
}
#endif
