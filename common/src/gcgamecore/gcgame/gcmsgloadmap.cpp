/*
 * Tells a peer which map to load next, with its loading screen, two regions and an instance id.
 * FromGame builds the message from the game's pending request; Handle stores the same values as
 * the local request, and flags the running map when its instance differs.
 */
#include "gcgamecore/gcgame/gcmsgloadmap.h"

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

namespace {

// The running map's id wins; the pending request's id is used only without a map, and 0 without a
// game.
uint32_t CurrentInstanceId() {
    if (const gcMap* map = gcMap::Get()) return map->GetInstanceId();
    const gcGame* game = gcGame::Get();
    return game ? game->GetNextMapRequest().nInstanceId : 0;
}

}  // namespace

gcMsgLoadMap::gcMsgLoadMap(const cGUID& map, const cGUID& loadingScreen, const cGUID* regions,
                           uint32_t instanceId)
    : m_map(map), m_nInstanceId(instanceId), m_loadingScreen(loadingScreen) {
    // A non-null array must hold at least two ids.
    if (!regions) return;
    m_aRegions[0] = regions[0];
    m_aRegions[1] = regions[1];
}

gcMsgLoadMap gcMsgLoadMap::FromGame() {
    gcMsgLoadMap message;
    const gcGame* game = gcGame::Get();
    if (!game) return message;
    const gcGame::NextMapRequest& next = game->GetNextMapRequest();
    message.m_map = next.mapGUID;
    message.m_loadingScreen = next.loadingScreenGUID;
    message.m_nInstanceId = CurrentInstanceId();
    const gcMap* map = gcMap::Get();
    // Regions to restore are taken only from the requested map itself, loaded but not yet started.
    if (map && gcMap::IsLoaded() && map->GetGUID() == next.mapGUID && !map->IsStarted()) {
        map->GetRegionsToRestore(message.m_aRegions);
    }
    return message;
}

void gcMsgLoadMap::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    if (gcGame* game = gcGame::Get())
        game->SetNextMapToLoad(m_map, m_loadingScreen, m_aRegions, m_nInstanceId);
    gcMap* map = gcMap::Get();
    // An equal instance id means the requested map is already here, so it is left running.
    if (map && gcMap::IsLoaded() && !gcStreamedCinematic::IsPlayingFullscreen() &&
        map->GetInstanceId() != m_nInstanceId) {
        cLogInfo("MsgLoadMap: Exiting current map. Map IsRunning: [%i]. [NewId: %08x, CurrentId: %08x]",
                 map->IsStarted() ? 1 : 0, m_nInstanceId, CurrentInstanceId());
        map->SetStateFlag2();
        gcViewport::CloseAllDialogs();
    }
    if (nwConnection* connection = nwConnection::FromHandle(sender))
        connection->SetSendMask(connection->GetSendMask() & ~gcNetGame::SM_CLEAR_MASK);
}
