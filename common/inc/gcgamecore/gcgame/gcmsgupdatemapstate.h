#pragma once
// Type 15 "gcMsgUpdateMapState", server to client on channel 2 with SM_HAS_LOADED_MAP: the running
// map's replicated state. Body: the map's GUID, the full flag, then the map's replication data. A
// message for a map other than the receiver's running one is dropped.

#include <cstdint>

#include "ccore/cguid.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgUpdateMapState : public gcMsgT<gcMsgUpdateMapState> {
public:
    static constexpr int TYPE_ID = 15;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgUpdateMapState";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    static constexpr bool HAS_PAYLOAD = true;

    // The creator's form: the null GUID and the flag 0.
    gcMsgUpdateMapState() = default;
    gcMsgUpdateMapState(uint8_t full, const cGUID& map) : m_map(map), m_bFull(full != 0) {}

    template <class V>
    void Fields(V& v) {
        v.Guid("map", m_map);
        v.Bool("full", m_bFull);
    }
    // The running map's groups for the destination connection; none without one.
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // Into the running map when it is the message's, else a warning.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    bool IsFull() const { return m_bFull; }
    const cGUID& GetMap() const { return m_map; }
    // Whether the last read named the running map and held the whole of its state.
    bool WasForCurrentMap() const { return m_bCurrent; }

    cGUID m_map;
    bool m_bFull = false;

private:
    bool m_bCurrent = false;
};
