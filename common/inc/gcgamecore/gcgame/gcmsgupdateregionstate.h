#pragma once
// Type 16 "gcMsgUpdateRegionState", server to client on channel 2 with the region's send-mask bit:
// a loaded region's replicated state. Body: the region's GUID, the full flag, then the region's
// replication data.

#include <cstdint>

#include "ccore/cguid.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgUpdateRegionState : public gcMsgT<gcMsgUpdateRegionState> {
public:
    static constexpr int TYPE_ID = 16;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgUpdateRegionState";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgUpdateRegionState() = default;
    gcMsgUpdateRegionState(const cGUID& region, bool full) : m_region(region), m_bFull(full) {}

    template <class V>
    void Fields(V& v) {
        v.Guid("region", m_region);
        v.Bool("full", m_bFull);
    }
    // The groups of the running map's loaded region of that GUID.
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // Into that region when it is in the world, else a warning.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    cGUID m_region;
    bool m_bFull = false;
};
