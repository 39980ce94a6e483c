/*
 * Hands out message memory from a fixed buffer by advancing an offset, with null when the rest is
 * too small.
 */
#include "nwnetwork/nwmsgbuffer.h"

#include <algorithm>

void* nwMsgBuffer::Alloc(int size) {
    if (size < 0 || size > MSG_BUFFER_SIZE - m_nUsed) return nullptr;
    void* p = m_buffer + m_nUsed;
    // Rounds the step up to 16, so 20 bytes use 32; the min keeps the rounding from passing the
    // buffer's end.
    m_nUsed = std::min(MSG_BUFFER_SIZE, m_nUsed + ((size + 15) & ~15));
    return p;
}
