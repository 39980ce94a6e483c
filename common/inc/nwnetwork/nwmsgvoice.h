#pragma once
// Type 3: voice data of one talking player. Body: the index in 4 bits (signed, short form), the
// size in 10 bits (short form), then the bytes, aligned. A receiver keeps at most MAX_DATASIZE
// bytes and consumes the rest. Described as "Index=%i".

#include <cstdint>

#include "ccore/cassert.h"
#include "nwnetwork/nwmsgkit.h"

class nwMsgVoice : public nwMsgKit<nwMsgVoice, 3> {
public:
    static constexpr const char* TYPE_NAME = "nwMsgVoice";
    static constexpr int MAX_DATASIZE = 512;

    nwMsgVoice() = default;
    // The player's data, cut to MAX_DATASIZE bytes.
    nwMsgVoice(int index, const uint8_t* data, int size);

    template <class V>
    void Fields(V& v) {
        if constexpr (!V::IS_READER) cASSERTEXPR(m_nSize <= MAX_DATASIZE, "nSize <= MAX_DATASIZE", nullptr);
        v.S("index", m_nIndex, 4, true);
        v.Bytes("data", m_data, m_nSize, 10, MAX_DATASIZE);
    }
    // The server plays and relays a connection's voice; a client plays the server's.
    void Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection);
    void Describe(char* text, int size) const override;

    int32_t m_nIndex = 0;
    uint16_t m_nSize = 0;
    uint8_t m_data[MAX_DATASIZE] = {};
};
