#include "gcgamecore/gcgame/gcmsgackplayerstate.h"

#include "ccore/cbitstream.h"
#include "ccore/crandom.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcreplication.h"

void gcMsgAckPlayerState::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                                nwConnectionHandle connection) {
    m_bLowByte = (cRand() & 1u) != 0;
    stream.TransferU(static_cast<uint32_t>(m_nPlayer), 4, true);
    stream.TransferBool(m_bLowByte);
    gcReplication replication(gcReplication::RVOP_NET_WRITE_CRC);
    replication.InitNetWrite(&stream, connection, false, m_bLowByte);
    // A pass whose groups hold no checksum leaves the message unsent.
    replication.Replicate(gcPlayer::Get(m_nPlayer));
}

void gcMsgAckPlayerState::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                               nwConnectionHandle) {
    m_nPlayer = static_cast<int>(stream.ReadU(4, true));
    m_bLowByte = stream.ReadBool();
    m_bValid = !stream.IsUnderrun() && gcPlayer::Get(m_nPlayer) != nullptr;
    if (!m_bValid) m_nPlayer = -1;
    // TODO(network game): the server checks the player's groups against the checksums it sent.
}
