#pragma once
// One channel of a connection: the outgoing messages waiting for the next datagram and the
// sequence numbers of both directions (10 bits, wrapping from 1,023 to 0).

#include <cstdint>

#include "ccore/cbitstream.h"

struct nwChannel {
    static constexpr int CHANNEL_BUFFER_SIZE = 1024;

    nwChannel() : m_writer(m_buffer, CHANNEL_BUFFER_SIZE) {}
    nwChannel(const nwChannel&) = delete;
    nwChannel& operator=(const nwChannel&) = delete;

    // Bytes waiting to be sent.
    int GetPending() const { return m_writer.GetNumBytes(); }
    void Clear() { m_writer.ResetOffset(0); }

    uint8_t m_buffer[CHANNEL_BUFFER_SIZE] = {};
    cBitStreamWriter m_writer;
    int m_nLastSent = 0;
    int m_nLastReceived = 0;
    // Sequence numbers skipped on an unreliable channel.
    int m_nLost = 0;
};
