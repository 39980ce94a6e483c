#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"

#include <cstdio>

#include "ccore/cbitstream.h"

gcMsgRequestPlayerId::gcMsgRequestPlayerId(int controller, const char* name, float joinValue,
                                           uint32_t mapInstanceId)
    : m_nController(controller), m_fJoinValue(joinValue), m_nMapInstanceId(mapInstanceId) {
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void gcMsgRequestPlayerId::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                                 nwConnectionHandle) {
    stream.TransferS(m_nController, 5, true);
    stream.WriteString(m_szName);
    stream.TransferFloat(m_fJoinValue);
    stream.TransferU(m_nMapInstanceId, 32, true);
}

void gcMsgRequestPlayerId::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                                nwConnectionHandle) {
    const int controller = stream.ReadS(5, true);
    m_nController = controller >= -1 && controller < gcPlayer::MAX_CONTROLLERS ? controller : -1;
    stream.ReadString(m_szName, sizeof(m_szName));
    m_fJoinValue = stream.ReadFloat();
    m_nMapInstanceId = stream.ReadU(32, true);
    m_bValid = !stream.IsUnderrun();
    // TODO(network game): the server gives the connection's user a player (gcPlayer::AssignToConnection)
    // when the request names its current map.
}
