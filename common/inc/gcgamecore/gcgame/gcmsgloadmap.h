#pragma once
// Type 12 "gcMsgLoadMap", server to client on channel 2: the map, loading screen and regions to
// run. Body: the map (GUID), its instance id (U(32)c), the loading screen (GUID, or empty), then
// the two regions to load (two GUIDs, either may be empty).

#include <cstdint>

#include "ccore/cguid.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgLoadMap : public gcMsgT<gcMsgLoadMap> {
public:
    static constexpr int TYPE_ID = 12;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgLoadMap";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;

    gcMsgLoadMap() = default;
    // regions may be null (none).
    gcMsgLoadMap(const cGUID& map, const cGUID& loadingScreen, const cGUID* regions, uint32_t instanceId);
    // The game's next map, its loading screen, the current map instance id and, while a loaded map
    // of that GUID has not started, the regions it is about to load.
    static gcMsgLoadMap FromGame();

    template <class V>
    void Fields(V& v) {
        v.Guid("map", m_map);
        v.U("map instance id", m_nInstanceId, 32, true);
        v.Guid("loading screen", m_loadingScreen);
        v.Guid("region", m_aRegions[0]);
        v.Guid("region", m_aRegions[1]);
    }
    // The client loads that map next, ends a running map of another instance and closes its
    // dialogs; the server connection's send mask is cleared in every case.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    cGUID m_map;
    uint32_t m_nInstanceId = 0;
    cGUID m_loadingScreen;
    cGUID m_aRegions[2];
};
