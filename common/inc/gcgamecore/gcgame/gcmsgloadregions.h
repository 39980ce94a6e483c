#pragma once
// Type 27: the server tells its clients which region pair to show, on the reliable channel. Body:
// the two regions of a region set (two GUIDs, each two U(32)c words, first word first), then a
// flag (bool): 1 when a save-game restore sends it, 0 when a region-set action does.

#include <cstdint>

#include "ccore/cguid.h"
#include "nwnetwork/nwmsg.h"

class gcMsgLoadRegions : public nwMsg {
public:
    static constexpr int TYPE_ID = 27;

    // The creator's form: two null GUIDs and the flag 0.
    gcMsgLoadRegions() = default;
    gcMsgLoadRegions(const cGUID* regions, bool restore);

    // The registered record "gcMsgLoadRegions" (registered on first use).
    static const nwMsgType* MsgType();
    const nwMsgType* GetType() const override { return MsgType(); }
    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // Reads the pair and the flag; a short body leaves the creator's form.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    const cGUID& GetRegion(int i) const { return m_aRegions[i & 1]; }
    bool IsRestore() const { return m_bRestore != 0; }

private:
    cGUID m_aRegions[2];
    uint8_t m_bRestore = 0;
};
