/*
 * Binds a player slot to a name, an entity and a controller; Handle does nothing when the slot has
 * no player.
 */
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"

#include <cstdio>

#include "ccore/cobject.h"

gcMsgAssignPlayerId::gcMsgAssignPlayerId(int controller, int player, gcEntity* entity, const char* name)
    : m_nController(controller), m_nPlayer(player) {
    gcEntityLayer::Assign(m_hEntity, entity);
    // A null name becomes an empty one, and a long one is cut to fit with its terminator.
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void gcMsgAssignPlayerId::Handle(cBitStreamReader&, nwConnectionHandle) {
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    if (!player) return;
    player->SetName(m_szName);
    player->SetEntity(gcEntityLayer::Resolve(m_hEntity));
    player->RespondToController(m_nController, true);
}
