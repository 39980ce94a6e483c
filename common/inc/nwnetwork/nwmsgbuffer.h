#pragma once
// The storage a received message is built in: 1,400 bytes handed out in 16-byte-aligned pieces,
// so no message costs a heap allocation and none outlives the handling of its datagram.

#include <cstdint>

class nwMsgBuffer {
public:
    static constexpr int MSG_BUFFER_SIZE = 1400;

    // size bytes at a 16-byte boundary, or null when they do not fit (filling it exactly is fine).
    void* Alloc(int size);
    int GetUsed() const { return m_nUsed; }

private:
    alignas(16) uint8_t m_buffer[MSG_BUFFER_SIZE];
    int m_nUsed = 0;
};
