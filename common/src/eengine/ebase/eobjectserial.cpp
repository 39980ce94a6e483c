/*
 * Hands out object serials, counting up from 1, to callers on any thread.
 */
#include "eengine/ebase/eobjectserial.h"

#include <atomic>

uint32_t eNextObjectSerial() {
    static std::atomic<uint32_t> s_nSerial{0};
    return s_nSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}
