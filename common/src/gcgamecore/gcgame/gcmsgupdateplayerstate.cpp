#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"

#include "ccore/cbitstream.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcreplication.h"

void gcMsgUpdatePlayerState::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                                   nwConnectionHandle connection) {
    stream.TransferBool(m_bFull);
    stream.TransferU(static_cast<uint32_t>(m_nPlayer), 4, true);
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull, true);
    replication.Replicate(gcPlayer::Get(m_nPlayer));
}

void gcMsgUpdatePlayerState::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                                  nwConnectionHandle) {
    m_bFull = stream.ReadBool();
    m_nPlayer = static_cast<int>(stream.ReadU(4, true));
    m_bValid = !stream.IsUnderrun() && gcPlayer::Get(m_nPlayer) != nullptr;
    if (!m_bValid) m_nPlayer = -1;
    // TODO(network game): the client reads the player's groups into its record.
}
