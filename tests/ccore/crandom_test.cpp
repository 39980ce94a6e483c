/*
 * Pins the numbers that the generators return, so a change to the formula shows as a failing test.
 * A generator's state is a seed and a counter that goes up by one with each draw, so saving and
 * restoring the pair replays the same sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ccore/crandom.h"

namespace {

TEST(Random, KnownSequence) {
    cRandom r;
    EXPECT_EQ(r.Next(0), 1376317711u);
    EXPECT_EQ(r.m_nCounter, 1u);
    EXPECT_EQ(r.Next(0), 3914813262u);
    EXPECT_EQ(r.m_nCounter, 2u);
    cRandom s;
    EXPECT_EQ(s.Next(1), 2293509387u);
    cRandom wrap;
    wrap.m_nCounter = 0xFFFFFFFFu;  // the divisor stays non-zero when the counter wraps
    wrap.Next(3);
    EXPECT_EQ(wrap.m_nCounter, 0u);
}

TEST(Random, GameStateReproducesTheSequence) {
    uint32_t seed, counter;
    cGameRand();
    cGameRandGetState(seed, counter);
    std::vector<uint32_t> first{cGameRand(), cGameRand(), cGameRand()};
    cGameRandSetState(seed, counter);
    EXPECT_EQ((std::vector<uint32_t>{cGameRand(), cGameRand(), cGameRand()}), first);
    cGameRandSetState(0, 0);
    EXPECT_EQ(cGameRand(), 1376317711u);
    uint32_t s2, c2;
    cGameRandGetState(s2, c2);
    EXPECT_EQ(s2, 0u);
    EXPECT_EQ(c2, 1u);
    EXPECT_NE(cRand(), cRand());
}

TEST(Random, ClockStateReproducesTheSequence) {
    uint32_t seed, counter;
    cRandGetState(seed, counter);
    cRandSetState(77, 5);
    std::vector<float> first{cRandFloat(), cRandSigned(), cRandFloat()};
    // Three draws, one of them signed, take the counter from 5 to 8 and leave the seed at 77.
    uint32_t s2, c2;
    cRandGetState(s2, c2);
    EXPECT_EQ(s2, 77u);
    EXPECT_EQ(c2, 8u);
    cRandSetState(77, 5);
    EXPECT_EQ((std::vector<float>{cRandFloat(), cRandSigned(), cRandFloat()}), first);
    cRandSetState(78, 5);
    EXPECT_NE(cRandFloat(), first[0]);
    // This state is shared by the whole process, so the test puts back what it found.
    cRandSetState(seed, counter);
}

}  // namespace
