/*
 * Runs two independent random sequences, one behind cRand and one behind cGameRand. Each number
 * depends only on a seed and a counter, so saving that pair and setting it again replays the same
 * sequence.
 */
#include "ccore/crandom.h"

#include "ccore/ccalendartime.h"
#include "ccore/ccore.h"

namespace {

uint32_t CalendarSeconds() {
    cCalendarTime now;
    return cCore::GetTime(&now)->m_nSeconds;
}

// Constant initialization makes both generators usable from other static constructors.
constinit cRandom s_clockRandom;
constinit cRandom s_gameRandom;

// Both seeds are the calendar time when start-up asks for them (or at first use before it).
uint32_t& ClockSeed() {
    static uint32_t s_nSeed = CalendarSeconds();
    return s_nSeed;
}

uint32_t& GameSeed() {
    static uint32_t s_nSeed = CalendarSeconds();
    return s_nSeed;
}

}  // namespace

uint32_t cRandom::Next(uint32_t seed) {
    uint32_t c = m_nCounter++;
    uint32_t n = (c + seed) * 59u + seed;
    n ^= n << 13;
    // The mask and the set low bit keep the divisor from being zero: at c = 0xFFFFF the masked
    // value is 0 and becomes 1.
    return n * (n * n * 15731u + 790753u) + 1376317711u / (((c + 1) & 0xFFFFFu) | 1u);
}

uint32_t cRand() { return s_clockRandom.Next(ClockSeed()); }

uint32_t cGameRand() { return s_gameRandom.Next(GameSeed()); }

void cRandInitSeeds() {
    ClockSeed();
    GameSeed();
}

namespace {
// The upper 24 bits fit a float exactly, so the result stays below 1.
float UnitFloat(uint32_t r) { return static_cast<float>(r >> 8) * (1.0f / 16777216.0f); }
}  // namespace

float cRandFloat() { return UnitFloat(cRand()); }
// The range is above -1 up to and including 1, which a draw of 0 gives.
float cRandSigned() { return 1.0f - 2.0f * cRandFloat(); }
float cGameRandFloat() { return UnitFloat(cGameRand()); }
float cGameRandSigned() { return 1.0f - 2.0f * cGameRandFloat(); }

void cGameRandGetState(uint32_t& seed, uint32_t& counter) {
    seed = GameSeed();
    counter = s_gameRandom.m_nCounter;
}

void cGameRandSetState(uint32_t seed, uint32_t counter) {
    GameSeed() = seed;
    s_gameRandom.m_nCounter = counter;
}

void cRandGetState(uint32_t& seed, uint32_t& counter) {
    seed = ClockSeed();
    counter = s_clockRandom.m_nCounter;
}

void cRandSetState(uint32_t seed, uint32_t counter) {
    ClockSeed() = seed;
    s_clockRandom.m_nCounter = counter;
}
