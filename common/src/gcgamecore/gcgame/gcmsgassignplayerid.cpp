#include "gcgamecore/gcgame/gcmsgassignplayerid.h"

#include <cstdio>

#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcgame/gcentitylayer.h"

gcMsgAssignPlayerId::gcMsgAssignPlayerId(int controller, int player, gcEntity* entity, const char* name)
    : m_nController(controller), m_nPlayer(player) {
    gcEntityLayer::Assign(m_hEntity, entity);
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void gcMsgAssignPlayerId::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                                nwConnectionHandle) {
    stream.TransferS(m_nController, 5, true);
    stream.TransferS(m_nPlayer, 5, true);
    m_hEntity.Transfer(stream);
    stream.WriteString(m_szName);
}

void gcMsgAssignPlayerId::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                               nwConnectionHandle) {
    const int controller = stream.ReadS(5, true);
    m_nController = controller >= -1 && controller < gcPlayer::MAX_CONTROLLERS ? controller : -1;
    m_nPlayer = stream.ReadS(5, true);
    cHandle entity;
    entity.ReadBits(stream);
    cObject* object = entity.Get();
    m_hEntity.Set(gcEntityLayer::IsEntity(object) ? object : nullptr);
    stream.ReadString(m_szName, sizeof(m_szName));
    m_bValid = !stream.IsUnderrun() && gcPlayer::Get(m_nPlayer) != nullptr;
    if (!m_bValid) m_nPlayer = -1;
    // TODO(network game): the client binds its user's controller to the player and its entity.
}
