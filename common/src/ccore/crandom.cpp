#include "ccore/crandom.h"

#include "ccore/ccalendartime.h"
#include "ccore/ccore.h"

namespace {

uint32_t CalendarSeconds() {
    cCalendarTime now;
    return cCore::GetTime(&now)->m_nSeconds;
}

cRandom s_clockRandom;
cRandom s_gameRandom;
uint32_t s_nGameSeed = CalendarSeconds();  // taken during static initialisation

}  // namespace

uint32_t cRandom::Next(uint32_t seed) {
    uint32_t c = m_nCounter++;
    uint32_t n = (c + seed) * 59u + seed;
    n ^= n << 13;
    return n * (n * n * 15731u + 790753u) + 1376317711u / (((c + 1) & 0xFFFFFu) | 1u);
}

uint32_t cRand() {
    static const uint32_t s_nSeed = CalendarSeconds();
    return s_clockRandom.Next(s_nSeed);
}

uint32_t cGameRand() { return s_gameRandom.Next(s_nGameSeed); }

namespace {
float UnitFloat(uint32_t r) { return static_cast<float>(r >> 8) * (1.0f / 16777216.0f); }
}  // namespace

float cRandFloat() { return UnitFloat(cRand()); }
float cRandSigned() { return 1.0f - 2.0f * cRandFloat(); }
float cGameRandFloat() { return UnitFloat(cGameRand()); }
float cGameRandSigned() { return 1.0f - 2.0f * cGameRandFloat(); }

void cGameRandGetState(uint32_t& seed, uint32_t& counter) {
    seed = s_nGameSeed;
    counter = s_gameRandom.m_nCounter;
}

void cGameRandSetState(uint32_t seed, uint32_t counter) {
    s_nGameSeed = seed;
    s_gameRandom.m_nCounter = counter;
}
