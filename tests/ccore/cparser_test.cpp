/*
 * Drives cParser over short literal texts and checks what each call returns, what it copies and
 * where it leaves the cursor, which Peek shows afterwards. Cursor rules differ between the calls:
 * Value with a character set stops in front of the terminator, while Value with a literal,
 * MatchString and SkipToCharacter move past what they found. Tests that expect a cut value or a
 * refused buffer hold a cLogCapture, which must exist before the call that asserts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/cparser.h"
#include "common/logcapture.h"

namespace {

// Logged both when a value is cut and when the buffer is refused; the asserted expression tells
// the two apart.
const char* const TRUNCATED = "cParser::Value buffer size too small.  Value truncated.";
const char* const WS = cParser::WHITESPACE;

TEST(Parser, IsCharacterInSet) {
    EXPECT_TRUE(cParser::IsCharacterInSet('=', " ="));
    EXPECT_FALSE(cParser::IsCharacterInSet('x', " ="));
    EXPECT_FALSE(cParser::IsCharacterInSet('x', nullptr));  // a null set is empty
    EXPECT_FALSE(cParser::IsCharacterInSet(0, " ="));       // the terminator is in no set
    EXPECT_FALSE(cParser::IsCharacterInSet(0, ""));
}

TEST(Parser, ValueKeepsWhitespaceBeforeTheTerminator) {
    const char* text = "  key = value";
    cParser p(text, false);
    char buffer[16];
    // WS is skipped in front of the value alone, so the blank before '=' is copied. The terminator
    // found is returned but left for the caller to read.
    EXPECT_EQ(p.Value(buffer, sizeof(buffer), "=", WS), '=');
    EXPECT_STREQ(buffer, "key ");
    EXPECT_EQ(p.Peek(), '=');  // the terminator is not consumed
    EXPECT_EQ(p.GetCharacter(), '=');
    EXPECT_EQ(p.Value(buffer, sizeof(buffer), "=", WS), 0);  // end of text
    EXPECT_STREQ(buffer, "value");
    EXPECT_EQ(p.Peek(), 0);
}

// Size 4 holds three characters and the null. The rest is dropped, but the cursor still runs on to
// where the value ends, so parsing can continue behind it.
TEST(Parser, ValueTruncatesAndScansToTheEnd) {
    cLogCapture log;
    cParser p("abcdef", false);
    char buffer[8];
    memset(buffer, 'Z', sizeof(buffer));
    EXPECT_EQ(p.Value(buffer, 4, "=", WS), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'Z');  // nothing written beyond the size given
    EXPECT_EQ(p.Peek(), 0);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", TRUNCATED));
    EXPECT_EQ(log.Assertions().size(), 1u);  // reported once per value
}

TEST(Parser, ValueThatExactlyFitsIsNotTruncated) {
    cLogCapture log;
    char buffer[4];
    cParser p("abc=", false);
    EXPECT_EQ(p.Value(buffer, 4, "=", nullptr), '=');
    EXPECT_STREQ(buffer, "abc");
    // The literal starts just when the buffer is full. Its characters are not value text, so
    // reading them must not count as truncation.
    cParser q("abc]]>x", false);
    EXPECT_TRUE(q.Value(buffer, 4, cParser::cLiteral("]]>"), nullptr));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(q.Peek(), 'x');
    EXPECT_TRUE(log.Assertions().empty());
}

// The three refused calls log one assertion each, with the buffer check as the expression, and
// leave both the buffer and the leading blanks untouched.
TEST(Parser, ValueRefusesABufferWithoutRoomForTheTerminator) {
    cLogCapture log;
    char buffer[2] = {'Z', 'Z'};
    cParser p("  abc", false);
    EXPECT_EQ(p.Value(buffer, 0, "=", WS), 0);
    EXPECT_FALSE(p.Value(buffer, -1, cParser::cLiteral("c"), WS));
    EXPECT_EQ(p.Value(nullptr, 8, "=", WS), 0);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(p.Peek(), ' ');  // refused before any movement
    EXPECT_EQ(log.Assertions().size(), 3u);
    EXPECT_TRUE(log.Asserted("( buffer != nullptr ) && ( size >= 1 )", TRUNCATED));
    // Size 1 holds the terminator only: the value is empty, and cut if there was one.
    EXPECT_EQ(p.Value(buffer, 1, "=", WS), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(log.Assertions().size(), 4u);
}

// Unlike a terminator from a set, the literal is consumed, so next is the character behind it. In
// "a]]b]]]>c" the first of the three brackets belongs to the value and the match starts at the
// second. Without a match the whole text is the value and the cursor is at the end.
TEST(Parser, ValueByLiteral) {
    struct Case {
        const char* text;
        const char* literal;
        bool bFound;
        const char* value;
        char next;
    };
    const Case cases[] = {
        {"data]]>rest", "]]>", true, "data", 'r'},
        {"a]]b]]]>c", "]]>", true, "a]]b]", 'c'},  // partial matches before the real one
        {"no end", "]]>", false, "no end", 0},
        {"abc", "", true, "", 'a'},  // an empty literal ends the value at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cParser p(c.text, false);
        char buffer[32];
        EXPECT_EQ(p.Value(buffer, sizeof(buffer), cParser::cLiteral(c.literal), nullptr), c.bFound);
        EXPECT_STREQ(buffer, c.value);
        EXPECT_EQ(p.Peek(), c.next);
    }
}

TEST(Parser, ValueByLiteralTruncates) {
    cLogCapture log;
    cParser p("0123456789-->x", false);
    char buffer[5];
    // Four digits fit into five bytes. The search goes on after the cut, so the literal is still
    // found and passed.
    EXPECT_TRUE(p.Value(buffer, sizeof(buffer), cParser::cLiteral("-->"), nullptr));
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(p.Peek(), 'x');
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", TRUNCATED));
}

// The constructor's second argument turns case folding on. A failed match leaves the cursor on
// 'a'; a successful one moves it behind the two matched characters.
TEST(Parser, MatchStringCaseFlag) {
    cParser strict("abc", false);
    EXPECT_FALSE(strict.MatchString("AB", nullptr, true));
    EXPECT_EQ(strict.Peek(), 'a');
    cParser folded("abc", true);
    EXPECT_TRUE(folded.MatchString("AB", nullptr, true));
    EXPECT_EQ(folded.Peek(), 'c');
}

// An anchored match must start at the cursor once whitespace is skipped; an unanchored one may
// start anywhere later. In "a --->b" the try at the first hyphen fails on the third, and the
// search has to go back to the second hyphen to find "-->". The row "  x-" ends in the middle of a
// match, and the cursor returns to 'x', where the skip ended.
TEST(Parser, MatchStringTable) {
    struct Case {
        const char* text;
        const char* literal;
        bool bAnchored;
        bool bMatch;
        char next;  // under the cursor afterwards
    };
    const Case cases[] = {
        {"xml version=\"1.0\"?><root/>", "?>", false, true, '<'},
        {"a --->b", "-->", false, true, 'b'},  // three hyphens: the overlapping match is found
        {"--!-->b", "-->", false, true, 'b'},
        {"  <b", "<", true, true, 'b'},    // whitespace skipped before an anchored match
        {"  x<b", "<", true, false, 'x'},  // the skip stays after a failed match
        {"  x-", "->", false, false, 'x'},
        {"ab", "abc", true, false, 'a'},  // text ends first
        {"ab", "", true, true, 'a'},      // an empty literal matches without moving
        {"", "a", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.literal);
        cParser p(c.text, false);
        EXPECT_EQ(p.MatchString(c.literal, WS, c.bAnchored), c.bMatch);
        EXPECT_EQ(p.Peek(), c.next);
    }
}

// The calls continue from one another: the first passes over everything up to and including
// "Comment", the second passes "-->", and the failed third leaves the cursor in front of "<a>".
TEST(Parser, UnanchoredMatchIgnoringCase) {
    cParser p("some TEXT <!-- Comment --><a>", true);
    EXPECT_TRUE(p.MatchString("comment", WS, false));
    EXPECT_TRUE(p.MatchString("-->", nullptr, false));
    EXPECT_EQ(p.Peek(), '<');
    EXPECT_FALSE(p.MatchString("</A>", nullptr, false));
    EXPECT_EQ(p.Peek(), '<');
}

// The character found is consumed, so after the opening quote the cursor is on 'v'. A null set
// finds nothing and gives 0.
TEST(Parser, SkipToCharacter) {
    cParser none("  abc", false);
    EXPECT_EQ(none.SkipToCharacter(">", WS), 0);
    EXPECT_EQ(none.Peek(), 'a');  // stays behind the skipped whitespace
    cParser found(" a=\"v\"", false);
    EXPECT_EQ(found.SkipToCharacter("=", WS), '=');
    EXPECT_EQ(found.SkipToCharacter("\"'", WS), '"');
    EXPECT_EQ(found.Peek(), 'v');
    EXPECT_EQ(found.SkipToCharacter(nullptr, nullptr), 0);
}

// Advance moves first and returns the new character, so it starts with 'b'; GetCharacter returns
// the current one and then moves, so it starts with 'x'.
TEST(Parser, StepsStopAtTheEnd) {
    cParser p("ab", false);
    EXPECT_EQ(p.Advance(), 'b');
    EXPECT_EQ(p.Advance(), 0);
    EXPECT_EQ(p.Advance(), 0);  // already at the end: stays
    EXPECT_EQ(p.GetCharacter(), 0);
    EXPECT_EQ(p.Peek(), 0);
    cParser q("xy", false);
    EXPECT_EQ(q.GetCharacter(), 'x');
    EXPECT_EQ(q.GetCharacter(), 'y');
    EXPECT_EQ(q.GetCharacter(), 0);
    cParser empty(nullptr, false);  // a null text reads as empty
    EXPECT_EQ(empty.GetCharacter(), 0);
}

// The offset counts from the cursor, here index 1: Peek(2) lands on the terminator at index 3, and
// Peek(-2) would be index -1. Both give 0, as does an offset far beyond the text.
TEST(Parser, PeekNeverReadsOutsideTheText) {
    cParser p("abc", false);
    p.GetCharacter();
    EXPECT_EQ(p.Peek(1), 'c');
    EXPECT_EQ(p.Peek(2), 0);
    EXPECT_EQ(p.Peek(50), 0);
    EXPECT_EQ(p.Peek(-1), 'a');
    EXPECT_EQ(p.Peek(-2), 0);
}

TEST(Parser, SkipCharacters) {
    cParser p(" \t\r\nx ", false);
    p.SkipCharacters(WS);
    EXPECT_EQ(p.Peek(), 'x');
    p.SkipCharacters(nullptr);
    EXPECT_EQ(p.Peek(), 'x');
    // The order of characters in the set does not matter, and the skip ends at the terminator.
    p.SkipCharacters("x ");
    EXPECT_EQ(p.Peek(), 0);
}

}  // namespace
