// The editor text of a collision mask: the 1-based numbers of its categories.
#include <gtest/gtest.h>

#include <string>

#include "ccore/ctextwriter.h"
#include "eengine/ephysics/ecollisionmask.h"

namespace {

std::string Text(uint32_t bits) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    eCollisionMask(static_cast<int32_t>(bits)).GetText(text);
    return buffer;
}

}  // namespace

TEST(CollisionMaskText, NumbersTheSetBitsLowestFirst) {
    std::string all;
    for (int i = 1; i <= 32; ++i) all += (i > 1 ? ", " : "") + std::to_string(i);
    const struct {
        uint32_t bits;
        std::string text;
    } cases[] = {{0, "<none>"}, {1, "1"}, {5, "1, 3"}, {0x80000000u, "32"}, {0xFFFFFFFFu, all}};
    for (const auto& c : cases) EXPECT_EQ(Text(c.bits), c.text) << c.bits;
}

// A writer too small for the whole text keeps what fits, terminated.
TEST(CollisionMaskText, StaysInsideItsBuffer) {
    char buffer[6];
    cTextWriter text(buffer, sizeof(buffer));
    eCollisionMask(-1).GetText(text);
    EXPECT_STREQ(buffer, "1, 2,");
}
