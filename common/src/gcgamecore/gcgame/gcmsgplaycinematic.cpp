#include "gcgamecore/gcgame/gcmsgplaycinematic.h"

#include "ccore/cbitstream.h"
#include "ccore/cdynamiccast.h"
#include "gcgamecore/gcgame/gccinematic.h"

void gcMsgPlayCinematic::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                               nwConnectionHandle) {
    stream.TransferU(static_cast<uint32_t>(m_nKind), 1);
    if (m_nKind != KIND_PLAY) return;
    stream.TransferU(m_cinematic.GetFirst(), 32, true);
    stream.TransferU(m_cinematic.GetSecond(), 32, true);
    m_hCinematic.Transfer(stream);
    m_hInitiator.Transfer(stream);
    stream.TransferBool(m_bFullscreen);
    stream.TransferBool(m_bStreamed);
    stream.TransferFloat(m_fParameter);
}

void gcMsgPlayCinematic::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                              nwConnectionHandle) {
    m_nKind = static_cast<int32_t>(stream.ReadU(1));
    if (m_nKind != KIND_PLAY) return;
    const uint32_t first = stream.ReadU(32, true);
    const uint32_t second = stream.ReadU(32, true);
    m_cinematic = cGUID(first, second);
    m_hCinematic.ReadBits(stream);
    // A peer's id names a cinematic only when it is one.
    if (!DynamicCast<gcCinematic>(m_hCinematic.Get())) m_hCinematic.Clear();
    m_hInitiator.ReadBits(stream);
    m_bFullscreen = stream.ReadBool();
    m_bStreamed = stream.ReadBool();
    m_fParameter = stream.ReadFloat();
    if (!stream.IsUnderrun()) return;
    // A short message plays nothing.
    m_cinematic = cGUID();
    m_hCinematic.Clear();
    m_hInitiator.Clear();
    m_bStreamed = m_bFullscreen = false;
    m_fParameter = 0.0f;
}
