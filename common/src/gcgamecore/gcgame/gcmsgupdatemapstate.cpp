#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"

#include <cstdio>

#include "ccore/cbitstream.h"
#include "gcgamecore/gcgame/gcmap.h"

const nwMsgType* gcMsgUpdateMapState::MsgType() {
    static const nwMsgType* s_pType =
        nwMsg::RegisterType(TYPE_ID, 0, "gcMsgUpdateMapState", &nwMsg::New<gcMsgUpdateMapState>);
    return s_pType;
}

void gcMsgUpdateMapState::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    std::snprintf(text, static_cast<size_t>(size), "%08X%08X %s", static_cast<unsigned>(m_map.GetFirst()),
                  static_cast<unsigned>(m_map.GetSecond()), m_nFull ? "full" : "delta");
}

// TODO(network game): the map's replication data follows, written by the network write.
void gcMsgUpdateMapState::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                                nwConnectionHandle) {
    stream.TransferU(m_map.GetFirst(), 32, true);
    stream.TransferU(m_map.GetSecond(), 32, true);
    stream.TransferBool(m_nFull != 0);
}

void gcMsgUpdateMapState::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                               nwConnectionHandle) {
    const uint32_t first = stream.ReadU(32, true);
    const uint32_t second = stream.ReadU(32, true);
    m_map = cGUID(first, second);
    m_nFull = stream.ReadBool() ? 1 : 0;
    const gcMap* map = gcMap::Get();
    // A peer's state for a map this machine does not run must not touch the one it does.
    m_bCurrent = !stream.IsUnderrun() && map && m_map.IsValid() && map->GetGUID() == m_map;
    // TODO(network game): the map's replicated state is read into the current map.
}
