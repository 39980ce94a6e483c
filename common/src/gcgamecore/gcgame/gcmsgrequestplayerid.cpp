/*
 * Handles a peer's request to seat one of its local users as a player. Handle checks the map
 * instance, then the number of seats the connection holds, and only then tries to assign a player.
 */
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"

#include <cstdio>

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "nwnetwork/nwconnection.h"

namespace {

// Local players are left out, so only records owned by the remote connection count towards its
// limit.
int CountPlayersOf(nwConnectionHandle connection) {
    int n = 0;
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i)
        if (const gcPlayer* p = gcPlayer::Get(i); p && !p->IsLocal() && p->GetConnection() == connection) ++n;
    return n;
}

}  // namespace

gcMsgRequestPlayerId::gcMsgRequestPlayerId(int controller, const char* name, float joinValue,
                                           uint32_t mapInstanceId)
    : m_nController(controller), m_fJoinValue(joinValue), m_nMapInstanceId(mapInstanceId) {
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void gcMsgRequestPlayerId::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    const gcMap* map = gcMap::Get();
    // A request made for another map instance is dropped without an answer.
    if (!map || map->GetInstanceId() != m_nMapInstanceId) return;
    // A machine has at most one record per local user; more would let one peer take every seat.
    if (CountPlayersOf(sender) >= MAX_PLAYERS_PER_CONNECTION) {
        cLogWarning("MsgRequestPlayerId: connection %i already holds %i players; request refused.",
                    sender.GetConnectionIndex() + 1, MAX_PLAYERS_PER_CONNECTION);
        return;
    }
    // Failure here closes the connection, whereas reaching the seat limit above only refuses the
    // request.
    if (gcPlayer::AssignToConnection(sender, m_nController, m_szName, m_fJoinValue)) return;
    nwConnection* connection = nwConnection::FromHandle(sender);
    if (!connection) return;
    cLogWarning(
        "MsgRequestPlayerId: Unable to assign a valid player to the client.  Closing remote connection.");
    connection->Disconnect();
}
