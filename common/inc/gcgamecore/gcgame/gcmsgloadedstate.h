#pragma once
// Type 13 "gcMsgLoadedState", both ways on channel 2: what the sender has loaded. Body: reply
// requested (bool), the sender's map (GUID, empty without one), its instance id (U(32)c), the two
// loaded regions (GUIDs, empty unless the map has started) and map started (bool). The receiver
// marks in the sender's send mask what both run, so that only a peer on the same map gets its state.

#include <cstdint>

#include "ccore/cguid.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMap;

class gcMsgLoadedState : public gcMsgT<gcMsgLoadedState> {
public:
    static constexpr int TYPE_ID = 13;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgLoadedState";

    gcMsgLoadedState() = default;
    // The current map's GUID, instance id, started flag and, once started, its loaded regions;
    // empty values without a loaded map.
    explicit gcMsgLoadedState(bool replyRequested);

    template <class V>
    void Fields(V& v) {
        v.Bool("reply requested", m_bReplyRequested);
        v.Guid("map", m_map);
        v.U("map instance id", m_nInstanceId, 32, true);
        v.Guid("region", m_aRegions[0]);
        v.Guid("region", m_aRegions[1]);
        v.Bool("map started", m_bStarted);
    }
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    bool m_bReplyRequested = false;
    cGUID m_map;
    uint32_t m_nInstanceId = 0;
    cGUID m_aRegions[2];
    bool m_bStarted = false;

private:
    // The send-mask bits of the sender's regions in the running map.
    uint32_t RegionBits(const gcMap& map) const;
    // The map state this side learns of the peer.
    void Apply(gcMap* map, nwConnectionHandle sender);
};
