#pragma once
// Type 15: the server's replicated state of its current map, on the reliable channel. Body: the
// map's GUID (two U(32)c words, first word first), the full flag (bool), then the map's
// replication data. A message for a map other than the receiver's current one is dropped.

#include <cstdint>

#include "ccore/cguid.h"
#include "nwnetwork/nwmsg.h"

class gcMsgUpdateMapState : public nwMsg {
public:
    static constexpr int TYPE_ID = 15;

    // The creator's form: the null GUID and the flag 0.
    gcMsgUpdateMapState() = default;
    gcMsgUpdateMapState(uint8_t full, const cGUID& map) : m_nFull(full), m_map(map) {}

    // The registered record "gcMsgUpdateMapState" (registered on first use).
    static const nwMsgType* MsgType();
    const nwMsgType* GetType() const override { return MsgType(); }
    // The GUID and the flag.
    void Describe(char* text, int size) const override;
    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // Reads the GUID and the flag; the state of a map that is not current is not read.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    bool IsFull() const { return m_nFull != 0; }
    const cGUID& GetMap() const { return m_map; }
    // Whether the last Read named the current map.
    bool WasForCurrentMap() const { return m_bCurrent; }

private:
    uint8_t m_nFull = 0;
    cGUID m_map;
    bool m_bCurrent = false;
};
