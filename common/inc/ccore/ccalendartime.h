#pragma once
// A calendar time as cCore::GetTime gives it.

#include <cstdint>

struct cCalendarTime {
    uint32_t m_nSeconds;  // seconds since 1970, low 32 bits
};
