/*
 * Compares the fast CRC-32 and its variant for bit ranges with slower, simpler forms of the same
 * sum. cCrc32 is held against cCrc32Bytewise over many lengths and offsets, and cCrc32Bits against
 * ReferenceBits, which folds a bit range group by group. The random data comes from fixed seeds,
 * so a failure repeats from run to run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "ccore/ccrc32.h"

namespace {

// The bit groups folded one bit at a time, straight from the definition.
uint32_t ReferenceBits(const uint8_t* buffer, int from, int to, uint32_t start) {
    // An empty range returns the start value as it is, without the final complement.
    if (from == to) return start;
    auto bit = [&](int k) { return (buffer[k / 8] >> (k % 8)) & 1; };
    uint32_t c = start;
    auto fold = [&](uint32_t group) {
        c ^= group;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    };
    int k = from;
    for (; k + 8 <= to; k += 8) {
        uint32_t g = 0;
        for (int i = 0; i < 8; ++i) g |= bit(k + i) << i;
        fold(g);
    }
    // This last group is folded even when no bits are left: 16 bits make two full groups and a
    // third that is zero.
    uint32_t g = 0;
    for (int i = 0; k + i < to; ++i) g |= bit(k + i) << i;
    fold(g);
    return ~c;
}

TEST(Crc32, CheckValueAndTable) {
    EXPECT_EQ(cCrc32("123456789", 9, 0xFFFFFFFFu), 0xCBF43926u);
    EXPECT_EQ(cCrc32Bytewise("123456789", 9, 0xFFFFFFFFu), 0xCBF43926u);
    EXPECT_EQ(cCrc32Table()[1], 0x77073096u);
    EXPECT_EQ(cCrc32Table()[255], 0x2D02EF8Du);
    EXPECT_EQ(cCrc32("", 0, 0xFFFFFFFFu), 0u);
}

TEST(Crc32, FastFormEqualsBytewiseAtEveryLengthAndOffset) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(70000);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    for (size_t offset = 0; offset < 9; ++offset) {
        for (size_t length : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u,
                              1400u, 4096u, 65536u + 13u}) {
            EXPECT_EQ(cCrc32(data.data() + offset, length, 0xFFFFFFFFu),
                      cCrc32Bytewise(data.data() + offset, length, 0xFFFFFFFFu))
                << offset << " " << length;
        }
    }
    // Continuing from a complemented result gives the CRC of the whole.
    uint32_t head = cCrc32(data.data(), 1000, 0xFFFFFFFFu);
    EXPECT_EQ(cCrc32(data.data() + 1000, 400, ~head), cCrc32(data.data(), 1400, 0xFFFFFFFFu));
}

TEST(Crc32Bits, SixteenBitsFoldThreeGroups) {
    const uint8_t bytes[2] = {0x31, 0xA7};
    const uint8_t groups[3] = {0x31, 0xA7, 0x00};
    EXPECT_EQ(cCrc32Bits(bytes, 0, 16, 0xFFFFFFFFu), cCrc32Bytewise(groups, 3, 0xFFFFFFFFu));
    EXPECT_EQ(cCrc32Bits(bytes, 5, 5, 1234u), 1234u);
}

TEST(Crc32Bits, MatchesTheDefinitionAndReadsOnlyItsBytes) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        int from = rng() % 64;
        // The length may be 0, which tests the early return; the last 100 rounds reach up to 2999
        // bits.
        int to = from + rng() % (round < 2900 ? 200 : 3000);
        // Exactly the bytes that hold the range: a read beyond them is caught by the sanitizer.
        int first = from / 8, last = to > from ? (to - 1) / 8 : first;
        // With from 13 and to 30 the bits lie in bytes 1 to 3, so three bytes are allocated; an
        // empty range gets one.
        auto bytes = std::make_unique<uint8_t[]>(last - first + 1);
        for (int i = 0; i <= last - first; ++i) bytes[i] = static_cast<uint8_t>(rng());
        const uint8_t* base = bytes.get() - first;
        uint32_t start = rng();
        ASSERT_EQ(cCrc32Bits(base, from, to, start), ReferenceBits(base, from, to, start))
            << from << ".." << to;
    }
}

}  // namespace
