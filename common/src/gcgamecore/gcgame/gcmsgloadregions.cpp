#include "gcgamecore/gcgame/gcmsgloadregions.h"

#include "ccore/cbitstream.h"

gcMsgLoadRegions::gcMsgLoadRegions(const cGUID* regions, bool restore) : m_bRestore(restore ? 1 : 0) {
    if (!regions) return;
    m_aRegions[0] = regions[0];
    m_aRegions[1] = regions[1];
}

const nwMsgType* gcMsgLoadRegions::MsgType() {
    static const nwMsgType* s_pType =
        nwMsg::RegisterType(TYPE_ID, 0, "gcMsgLoadRegions", &nwMsg::New<gcMsgLoadRegions>);
    return s_pType;
}

void gcMsgLoadRegions::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) {
    for (const cGUID& region : m_aRegions) {
        stream.TransferU(region.GetFirst(), 32, true);
        stream.TransferU(region.GetSecond(), 32, true);
    }
    stream.TransferBool(m_bRestore != 0);
}

// TODO(network game): a client loads the pair it was sent.
void gcMsgLoadRegions::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) {
    cGUID regions[2];
    for (cGUID& region : regions) {
        const uint32_t first = stream.ReadU(32, true);
        region = cGUID(first, stream.ReadU(32, true));
    }
    const bool restore = stream.ReadBool();
    if (stream.IsUnderrun()) return;
    m_aRegions[0] = regions[0];
    m_aRegions[1] = regions[1];
    m_bRestore = restore ? 1 : 0;
}
