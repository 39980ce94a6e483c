#pragma once
// Type 27 "gcMsgLoadRegions", server to every client on channel 2 with SM_HAS_LOADED_MAP: the two
// regions of a region set (two GUIDs), then a flag (bool): 1 when a save-game restore sends it, 0
// when a region-set action does. A client learns its regions from gcMsgLoadMap and reports them
// with gcMsgLoadedState: it reads this message and does nothing further.

#include <cstdint>

#include "ccore/cguid.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgLoadRegions : public gcMsgT<gcMsgLoadRegions> {
public:
    static constexpr int TYPE_ID = 27;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgLoadRegions";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;

    // The creator's form: two null GUIDs and the flag 0.
    gcMsgLoadRegions() = default;
    gcMsgLoadRegions(const cGUID* regions, bool restore);

    template <class V>
    void Fields(V& v) {
        v.Guid("region", m_aRegions[0]);
        v.Guid("region", m_aRegions[1]);
        v.Bool("restore", m_bRestore);
    }

    const cGUID& GetRegion(int i) const { return m_aRegions[i & 1]; }
    bool IsRestore() const { return m_bRestore; }

    cGUID m_aRegions[2];
    bool m_bRestore = false;
};
