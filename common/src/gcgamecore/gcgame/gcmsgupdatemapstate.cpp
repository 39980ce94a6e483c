#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"

#include "ccore/clog.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "nwnetwork/nwconnection.h"

void gcMsgUpdateMapState::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    // The map's state goes to one connection at a time, whose record of what it holds the groups
    // keep: a body written for none carries the fields alone.
    if (!nwConnection::FromHandle(connection)) return;
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull, true);
    replication.Replicate(gcMap::Get());
}

void gcMsgUpdateMapState::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    gcMap* map = gcMap::Get();
    // A peer's state for a map this machine does not run must not touch the one it does.
    m_bCurrent = map && m_map.IsValid() && map->GetGUID() == m_map;
    if (!m_bCurrent) {
        cLogWarning("gcMsgUpdateMapState: Attempting to update map state for invalid map.");
        return;
    }
    gcReplication replication(gcReplication::RVOP_NET_READ);
    replication.InitNetRead(&stream, sender, m_bFull, true);
    replication.Replicate(map);
    // A cut payload was taken only as far as it went.
    if (stream.IsUnderrun()) m_bCurrent = false;
}
