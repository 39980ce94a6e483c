/*
 * Tells a peer which map, instance and regions are loaded here, and updates the connection's send
 * mask from what the peer reports. The constructor takes a snapshot of the current map; Handle
 * compares it with the local one and then either sends a load request, applies the state, or
 * applies it and replies with a snapshot of its own.
 */
#include "gcgamecore/gcgame/gcmsgloadedstate.h"

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

gcMsgLoadedState::gcMsgLoadedState(bool replyRequested) : m_bReplyRequested(replyRequested) {
    const gcMap* map = gcMap::Get();
    // With no loaded map the fields keep their defaults; regions are filled in only once the map
    // has started.
    if (!map || !gcMap::IsLoaded()) return;
    m_map = map->GetGUID();
    m_nInstanceId = map->GetInstanceId();
    m_bStarted = map->IsStarted();
    if (m_bStarted) map->GetLoadedRegionGUIDs(m_aRegions);
}

uint32_t gcMsgLoadedState::RegionBits(const gcMap& map) const {
    uint32_t bits = 0;
    for (const cGUID& region : m_aRegions) {
        // Unused region slots hold invalid ids and add no bit.
        if (!region.IsValid()) continue;
        const int index = map.GetRegionIndex(region);
        // Bits run out at index 30: 2 << 31 does not fit the mask.
        if (index > gcNetGame::MAX_REGION_BIT_INDEX)
            cLogWarning("gcMsgLoadedState: region index %i has no send-mask bit; its state is not sent.",
                        index);
        bits |= gcNetGame::RegionBit(index);
    }
    return bits;
}

void gcMsgLoadedState::Apply(gcMap* map, nwConnectionHandle sender) {
    nwConnection* connection = nwConnection::FromHandle(sender);
    // Cleared before the maps are compared, so a server that returns on a mismatch leaves the
    // sender without its old bits.
    if (connection) connection->SetSendMask(connection->GetSendMask() & ~gcNetGame::SM_CLEAR_MASK);
    uint32_t mask = gcNetGame::SM_HAS_LOADED_MAP;
    if (gcNetGame::IsServer()) {
        if (m_map != map->GetGUID()) {
            cLogWarning("gcMsgLoadedState::Client has different map loaded.");
            return;
        }
        mask |= RegionBits(*map);
    }
    if (connection) connection->SetSendMask(connection->GetSendMask() | mask);
    if (gcNetGame::IsClient()) {
        if (m_map == map->GetGUID())
            map->SetMapFlags(gcMap::MF_START_800, m_bStarted);
        else
            cLogWarning("gcMsgLoadedState::Server has different map loaded.");
    }
}

void gcMsgLoadedState::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    for (const cGUID& region : m_aRegions)
        cLogWarning("gcMsgLoadedState::Read( ) Region ID ( %i ).", static_cast<int>(region.GetFirst()));
    const bool exists = nwConnection::FromHandle(sender) != nullptr;
    gcMap* map = gcMap::Get();
    // A missing map counts as instance 0: a peer reporting 7 is then told what to load, while one
    // reporting 0 falls through to the check below, which returns.
    if (gcNetGame::IsServer() && exists && m_bReplyRequested &&
        m_nInstanceId != (map ? map->GetInstanceId() : 0u)) {
        gcMsgLoadMap load = gcMsgLoadMap::FromGame();
        gcNetGame::SendTo(nwConnection::RELIABLE_CHANNEL, load, 0, sender);
        return;
    }
    if (!map || !gcMap::IsLoaded() || gcStreamedCinematic::IsPlayingFullscreen()) return;
    Apply(map, sender);
    if (!exists || !m_bReplyRequested) return;
    if (map->IsStarted() || (gcNetGame::IsClient() && map->HasMapFlags(gcMap::MF_STARTING))) {
        // This reply asks for none in return, which ends the exchange.
        gcMsgLoadedState reply(false);
        gcNetGame::SendTo(nwConnection::RELIABLE_CHANNEL, reply, gcNetGame::SM_HAS_LOADED_MAP, sender);
    }
}
