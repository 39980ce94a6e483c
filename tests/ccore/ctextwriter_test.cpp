/*
 * Checks that the narrow and wide text writers stay inside the size they are given, keep the text
 * terminated and drop what does not fit. Bytes preset to 'Z' reveal a write beyond that size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/ctextwriter.h"
#include "ccore/cwtextwriter.h"

namespace {

TEST(TextWriter, KeepsTheTextTerminatedAndDropsWhatDoesNotFit) {
    char buffer[8];
    memset(buffer, 'Z', sizeof(buffer));
    // The writer is told of 6 of the 8 bytes: "abc" leaves room for "de" and the terminator, and
    // the rest is dropped.
    cTextWriter writer(buffer, 6);
    writer.Append("ab").Append('c').Append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(writer.IsFull());
    writer.Append("defgh").Append('i');
    EXPECT_STREQ(buffer, "abcde");  // size - 1 characters and the terminator
    EXPECT_TRUE(writer.IsFull());
    EXPECT_EQ(writer.GetCursor(), buffer + 5);
    EXPECT_EQ(buffer[6], 'Z');  // nothing at or beyond the end
}

TEST(TextWriter, MovesOverTextWrittenByOthers) {
    char buffer[8] = "xy";
    cTextWriter writer(buffer, sizeof(buffer));
    writer.MoveToTerminator().Append("z");
    EXPECT_STREQ(buffer, "xyz");
    memcpy(buffer, "12345678", 8);  // unterminated: the writer stops at the last place
    cTextWriter full(buffer, sizeof(buffer));
    full.MoveToTerminator();
    EXPECT_EQ(full.GetCursor(), buffer + 7);
    EXPECT_STREQ(buffer, "1234567");
}

TEST(TextWriter, TinyBuffersAreNeverOverrun) {
    char one[2] = {'Z', 'Z'};
    cTextWriter w1(one, 1);
    w1.Append("abc").Append('d').MoveToTerminator();
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], 'Z');
    EXPECT_TRUE(w1.IsFull());
    char none = 'Z';
    // With size 0 there is no room even for a terminator, so nothing is written.
    cTextWriter w0(&none, 0);
    w0.Append("abc").Append('d').MoveToTerminator();
    EXPECT_EQ(none, 'Z');
    EXPECT_TRUE(w0.IsFull());
}

TEST(TextWriter, WideTwin) {
    char16_t buffer[5];
    cwTextWriter writer(buffer, 5);
    // Two letters, the euro sign and "c" make four units; the fifth holds the terminator.
    writer.Append(u"ab").Append(char16_t(0x20AC)).Append(u"cdef");
    EXPECT_EQ(std::u16string(buffer), u"ab\u20ACc");
    EXPECT_TRUE(writer.IsFull());
}

}  // namespace
