#pragma once
// Integer-noise random numbers: a pure function of (seed, counter), so every machine computes the
// same sequence. Two generators: one seeded from the clock, and the game's, saved with games and
// kept in step over the network. Neither is thread-safe.

#include <cstdint>

class cRandom {
public:
    // One step of the generator for the seed; advances the counter.
    uint32_t Next(uint32_t seed);

    uint32_t m_nCounter = 0;
};

// Start-up: both generators take the calendar time in seconds as their seed now; later calls keep
// the seeds they have.
void cRandInitSeeds();
// The next number of the clock-seeded generator.
uint32_t cRand();
// The next number of the game generator.
uint32_t cGameRand();
// The clock-seeded generator as a float in [0, 1): the top 24 bits, so every value is exact.
float cRandFloat();
// 1 - 2 x cRandFloat(): a float in (-1, 1].
float cRandSigned();
// The game generator as a float in [0, 1).
float cGameRandFloat();
// 1 - 2 x cGameRandFloat(): a float in (-1, 1].
float cGameRandSigned();
// The clock-seeded generator's seed and counter.
void cRandGetState(uint32_t& seed, uint32_t& counter);
// Sets the clock-seeded generator's seed and counter, so that effects can be replayed.
void cRandSetState(uint32_t seed, uint32_t counter);
// The game generator's seed and counter.
void cGameRandGetState(uint32_t& seed, uint32_t& counter);
// Sets the game generator's seed and counter; the same state gives the same following numbers.
void cGameRandSetState(uint32_t seed, uint32_t counter);
