/*
 * Runs the narrow and wide string helpers and the fixed-size string class through tables of exact
 * results. Narrow inputs are widened on the fly, so that one table often serves both character
 * widths. Bounds are checked by pre-filling memory with a known character or placing a canary
 * behind the destination, then looking for changes. Calls with bad arguments are expected to log
 * an assertion and return, which a log capture picks up; it is cleared between groups so that
 * counts stay exact. Whether a destination is passed as an array or a pointer matters, because
 * arrays select the bounded forms.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "ccore/cfixedstring.h"
#include "ccore/cstrutil.h"
#include "common/logcapture.h"

namespace {

// Widens ASCII test text the way a wide literal would.
std::u16string W(const char* s) {
    // The step through unsigned char keeps high bytes positive: 0xE9 becomes 0x00E9. The library's
    // own widening copy sign-extends instead and would give 0xFFE9, so W can't supply expected
    // values for it when bytes exceed 0x7F.
    std::u16string w;
    for (; *s; ++s) w += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return w;
}
// A null stays null, so the wide tables can share the narrow ones.
struct WideArg {
    // The flag is needed because the c_str() of an empty string is not null, so null and "" would
    // otherwise look the same to the wide functions.
    explicit WideArg(const char* s) : m_bNull(s == nullptr), m_text(s ? W(s) : u"") {}
    // The pointer belongs to m_text and is valid only while this object lives.
    const char16_t* get() const { return m_bNull ? nullptr : m_text.c_str(); }
    bool m_bNull;
    std::u16string m_text;
};

// nExpected is the exact return value, not just a sign. Case-sensitive rows expect -1, 0 or 1,
// no-case rows the difference of the lowercased units. A null counts as empty, but against a
// non-empty text it gives plain -1 or 1 even without case.
struct CompareCase {
    const char* a;
    const char* b;
    bool bNoCase;
    int nExpected;
};

TEST(StrCompare, Table) {
    const CompareCase cases[] = {
        {nullptr, nullptr, false, 0},
        {nullptr, "", false, 0},
        {"", nullptr, true, 0},
        {nullptr, "a", false, -1},
        {"a", nullptr, true, 1},
        {"", "a", false, -1},
        {"abc", "abc", false, 0},
        {"abc", "abz", false, -1},  // case-sensitive gives only -1, 0, 1
        {"abz", "abc", false, 1},
        {"ab", "abc", false, -1},
        {"ABC", "abd", true, 'c' - 'd'},
        {"abc", "ABZ", true, 'c' - 'z'},  // no case: the difference, not just its sign
        {"HeLLo", "hello", true, 0},
        {"ABC", "abc", false, -1},
        {"\xE9", "a", false, 1},              // bytes compare unsigned
        {"\xC9", "\xE9", true, 0xC9 - 0xE9},  // only ASCII letters fold
        {"[", "{", true, '[' - '{'},
    };
    for (const CompareCase& c : cases) {
        // The nulls are replaced first because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(cStrCompare(c.a, c.b, c.bNoCase), c.nExpected);
        WideArg a(c.a), b(c.b);
        // Widening through W keeps the unit values, so even the differences match: 0xC9 - 0xE9 is
        // -32 in both widths.
        EXPECT_EQ(cStrCompareW(a.get(), b.get(), c.bNoCase), c.nExpected);
    }
}

// As a signed 16-bit value 0x8000 would be negative and sort before 'A'. Without case 'A' folds to
// 'a', so the expected difference is 32768 - 97 = 32671.
TEST(StrCompare, WideUnitsCompareUnsigned) {
    const char16_t high[] = {0x8000, 0};
    EXPECT_EQ(cStrCompareW(high, u"A"), 1);
    EXPECT_EQ(cStrCompareW(high, u"A", true), 0x8000 - 'a');
    EXPECT_GT(cStrCompareNW(high, u"A", 1), 0);
}

// The compare reads blocks of bytes at a time; its results must be the plain byte loop's, for texts
// that differ anywhere, in case only, in bytes above 0x7F, and that end right before an unreadable
// page.
TEST(StrCompare, MatchesTheByteLoopEverywhere) {
    // One byte at a time, this model leaves at the first difference or at a shared terminator. A
    // shorter text differs at its own terminator, so the loop never runs past either end.
    auto reference = [](const char* a, const char* b, bool noCase) {
        auto fold = [&](unsigned char c) { return noCase && c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
        for (;; ++a, ++b) {
            int x = fold(static_cast<unsigned char>(*a)), y = fold(static_cast<unsigned char>(*b));
            if (x != y) return noCase ? x - y : (x < y ? -1 : 1);
            if (x == 0) return 0;
        }
    };
    // Three pages are mapped: the first holds a, the middle one becomes the barrier, and the third
    // holds b.
    long page = sysconf(_SC_PAGESIZE);
    auto* area = static_cast<char*>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    mprotect(area + page, page, PROT_NONE);  // a text at the first page's end must not read on
    // endA is the first protected byte and endB is one past the mapping, so each text is placed by
    // counting back from its end.
    char* endA = area + page;
    char* endB = area + 3 * page;
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 rng(7);
    // Next to letters of both cases stand the characters bordering the two letter ranges, '@',
    // '[', '`' and '{', where a wrong fold limit would show. The 0 after the backslashes is the
    // digit, and sizeof - 1 drops the terminator when drawing, so no text ends early.
    const char alphabet[] = "aAbBzZ@[`{/\\0\x80\xC1\xFF";
    for (int round = 0; round < 20000; ++round) {
        int length = static_cast<int>(rng() % 70);
        std::string a;
        for (int i = 0; i < length; ++i) a += alphabet[rng() % (sizeof(alphabet) - 1)];
        std::string b = a;
        // About two rounds in three replace one byte, possibly with the same one, so equal texts
        // and texts with a single difference both stay common.
        if (!b.empty() && rng() % 3) b[rng() % b.size()] = alphabet[rng() % (sizeof(alphabet) - 1)];
        // One round in four cuts b to a random length from 0 up to its full size, making it a
        // prefix of what it was.
        if (rng() % 4 == 0) b.resize(rng() % (b.size() + 1));
        // a ends at the guard page; b at a random distance from the end of its page.
        char* pa = endA - a.size() - 1;
        // The extra 0 to 39 bytes vary b's alignment against a's, which matters to a compare that
        // reads in blocks.
        char* pb = endB - b.size() - 1 - rng() % 40;
        // Copying size + 1 bytes includes the terminator, which for a lands on the last readable
        // byte before the protected page.
        std::memcpy(pa, a.c_str(), a.size() + 1);
        std::memcpy(pb, b.c_str(), b.size() + 1);
        // Both argument orders are tried, so the text at the barrier is once the first and once
        // the second operand, and the sign of the result is checked both ways.
        for (bool noCase : {false, true}) {
            ASSERT_EQ(cStrCompare(pa, pb, noCase), reference(pa, pb, noCase)) << a << " / " << b;
            ASSERT_EQ(cStrCompare(pb, pa, noCase), reference(pb, pa, noCase)) << b << " / " << a;
        }
    }
    munmap(area, 3 * page);
}

// Here the difference of the units is returned with and without case, unlike cStrCompare, which
// gives -1 or 1 when case counts. Null keeps its special result: against "a" it is -1, not -'a'. A
// text that ends before n units compares with its terminator, so "ab" against "abc" gives 0 - 'c'.
struct CompareNCase {
    const char* a;
    const char* b;
    int n;
    bool bNoCase;
    int nExpected;
};

TEST(StrCompareN, Table) {
    const CompareNCase cases[] = {
        {"abcX", "abcY", 3, false, 0},
        {"abcX", "abcY", 4, false, 'X' - 'Y'},
        {"abcX", "abcZ", 4, false, 'X' - 'Z'},  // the difference in both forms
        {"ABCd", "abcD", 4, true, 0},
        {"ABCd", "abcE", 4, true, 'd' - 'e'},
        {"ab", "abc", 5, false, -'c'},  // stops at a's terminator
        {"abc", "ab", 5, false, 'c'},
        {"a", "a", 10, false, 0},
        {nullptr, "", 3, false, 0},
        {nullptr, "a", 3, true, -1},
        {"a", nullptr, 3, false, 1},
        {"x", "y", 1, false, 'x' - 'y'},
    };
    for (const CompareNCase& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)") +
                     " n=" + std::to_string(c.n));
        EXPECT_EQ(cStrCompareN(c.a, c.b, c.n, c.bNoCase), c.nExpected);
        WideArg a(c.a), b(c.b);
        EXPECT_EQ(cStrCompareNW(a.get(), b.get(), c.n, c.bNoCase), c.nExpected);
    }
}

// A valid text is an optional '-' followed by digits and nothing else; a blank, a '+' or a
// trailing letter makes the whole result 0, so 0 alone doesn't tell an invalid text from "0".
// Large values wrap modulo 2^32: 99999999999 leaves 1215752191, and -4294967295 becomes 1.
TEST(StrToInt, Table) {
    const struct {
        const char* s;
        int nExpected;
    } cases[] = {
        {"123", 123},
        {"-45", -45},
        {"0", 0},
        {"007", 7},
        {"12a", 0},
        {"+5", 0},
        {" 7", 0},
        {"7 ", 0},
        {"", 0},
        {"-", 0},
        {"--5", 0},
        {"5-", 0},
        {nullptr, 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MIN},  // wraps without signed overflow
        {"4294967296", 0},
        {"4294967297", 1},
        {"-4294967295", 1},
        {"99999999999", static_cast<int>(99999999999LL & 0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s ? c.s : "(null)");
        EXPECT_EQ(cStrToInt(c.s), c.nExpected);
        WideArg w(c.s);
        EXPECT_EQ(cStrToIntW(w.get()), c.nExpected);
    }
    const char16_t wideDigit[] = {0xFF10 + 1, 0};  // a full-width digit is not a digit
    EXPECT_EQ(cStrToIntW(wideDigit), 0);
    const char16_t lowByteDigit[] = {0x0131, 0};  // nor is a unit whose low byte is '1'
    EXPECT_EQ(cStrToIntW(lowByteDigit), 0);
}

// The return value is the length without the terminator. The longest result, "-2147483648", takes
// 12 units with its terminator, so 16 are enough.
TEST(StrFromInt, Table) {
    const struct {
        int nValue;
        const char* sExpected;
    } cases[] = {
        {0, "0"}, {-7, "-7"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}, {10, "10"}, {-120, "-120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sExpected);
        char buffer[16];
        // Filling with 'x' makes a missing terminator visible, since the buffer would otherwise
        // hold arbitrary bytes.
        memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(cStrFromInt(c.nValue, buffer), static_cast<int>(strlen(c.sExpected)));
        EXPECT_STREQ(buffer, c.sExpected);
        // Reading the text back closes the loop, including INT_MIN, whose positive counterpart
        // doesn't fit in an int.
        EXPECT_EQ(cStrToInt(buffer), c.nValue);
        char16_t wide[16];
        EXPECT_EQ(cStrFromIntW(c.nValue, wide), static_cast<int>(strlen(c.sExpected)));
        EXPECT_EQ(std::u16string(wide), W(c.sExpected));
    }
    EXPECT_EQ(cStrFromInt(5, static_cast<char*>(nullptr)), 0);
}

// nMaxSize counts the terminator, so size 4 keeps three characters. The returned pointer is the
// new terminator's position, from which a caller can go on writing.
TEST(StrCopyN, CutsAndTerminatesWithinSize) {
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    char* pEnd = cStrCopyN(buffer, "abcdef", 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(pEnd, buffer + 3);
    EXPECT_EQ(buffer[4], 'x');  // nothing at or past sDest[nMaxSize]

    pEnd = cStrCopyN(buffer, "abcdef", 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(pEnd, buffer);
    // The 'b' is left from the previous copy: with size 1 just the terminator is written.
    EXPECT_EQ(buffer[1], 'b');

    pEnd = cStrCopyN(buffer, "abc", 4);  // exact fit
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(pEnd, buffer + 3);

    // A null source is copied as an empty text, so the destination still ends up terminated.
    pEnd = cStrCopyN(buffer, nullptr, 8);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(pEnd, buffer);
}

TEST(StrCopyN, WidthConversions) {
    char16_t wide[8];
    cStrCopyNWA(wide, "a\xF1z", 8);  // bytes widen sign-extended
    EXPECT_EQ(wide[0], u'a');
    // 0xF1 is -15 as a signed char, and -15 in 16 bits is 0xFFF1.
    EXPECT_EQ(wide[1], 0xFFF1);
    EXPECT_EQ(wide[2], u'z');
    EXPECT_EQ(wide[3], 0);

    const char16_t source[] = {0x1234, 0x41, 0xFFE9, 0};
    char narrow[8];
    cStrCopyNA(narrow, source, 8);  // units keep their low byte
    EXPECT_STREQ(narrow, "\x34\x41\xE9");
    // Size 3 leaves room for two units and the terminator, hence an end pointer of narrow + 2.
    EXPECT_EQ(cStrCopyNA(narrow, source, 3), narrow + 2);

    char16_t cut[4];
    EXPECT_EQ(cStrCopyNW(cut, u"abcdef", 4), cut + 3);
    EXPECT_EQ(std::u16string(cut), u"abc");
}

TEST(StrCopy, UnboundedAndWidening) {
    char buffer[32];
    // Going through a pointer hides the array size and so selects the unbounded form; passing
    // buffer itself would test the bounded one.
    char* p = buffer;
    cStrCopy(p, "hello");
    EXPECT_STREQ(buffer, "hello");
    cStrCopy(p, nullptr);
    EXPECT_STREQ(buffer, "");

    char16_t wide[8];
    char16_t* pw = wide;
    cStrCopyWA(pw, "\xF1");
    EXPECT_EQ(wide[0], 0xFFF1);
    EXPECT_EQ(wide[1], 0);
    cStrCopyW(pw, u"wide");
    EXPECT_EQ(std::u16string(wide), u"wide");
    // The low bytes of 0x0141 and 0x0142 are 0x41 and 0x42, which gives "AB".
    const char16_t source[] = {0x0141, 0x0142, 0};
    cStrCopyA(p, source);
    EXPECT_STREQ(buffer, "AB");
}

TEST(StrCopy, ArrayDestinationsRouteToBoundedForms) {
    // The canary lies directly behind the text, so a write past the four characters would change
    // it. It has no terminator, which is why it is later read with an explicit length of 4.
    struct {
        char text[4];
        char canary[4];
    } narrow;
    memset(&narrow, 'x', sizeof(narrow));
    cStrCopy(narrow.text, "abcdef");
    EXPECT_STREQ(narrow.text, "abc");
    cStrCat(narrow.text, "zz");
    EXPECT_STREQ(narrow.text, "abc");
    // The result is the length actually stored, 3, not the 6 digits that the number needs.
    EXPECT_EQ(cStrFormat(narrow.text, "%d", 123456), 3);
    EXPECT_STREQ(narrow.text, "123");
    cStrCopy(narrow.text, "a");
    // "a" already takes one of the three usable places, so just "bc" is added.
    cStrCatFormat(narrow.text, "%s", "bcdef");
    EXPECT_STREQ(narrow.text, "abc");
    cStrCopyA(narrow.text, u"abcdef");
    EXPECT_STREQ(narrow.text, "abc");
    EXPECT_EQ(std::string(narrow.canary, 4), "xxxx");

    struct {
        char16_t text[4];
        char16_t canary[4];
    } wide;
    for (char16_t& c : wide.canary) c = u'x';
    cStrCopyW(wide.text, u"abcdef");
    EXPECT_EQ(std::u16string(wide.text), u"abc");
    cStrCopyWA(wide.text, "abcdef");
    EXPECT_EQ(std::u16string(wide.text), u"abc");
    cStrCatW(wide.text, u"zz");
    EXPECT_EQ(cStrFormatW(wide.text, u"%d", 98765), 3);
    EXPECT_EQ(std::u16string(wide.text), u"987");
    cStrCopyW(wide.text, u"a");
    // The limit counts 16-bit units here: after "a" two digits and the terminator fit, giving
    // "a23".
    cStrCatFormatW(wide.text, u"%d", 2345);
    EXPECT_EQ(std::u16string(wide.text), u"a23");
    EXPECT_EQ(std::u16string(wide.canary, 4), u"xxxx");
}

// A failed assertion doesn't end the call: the function logs the expression, leaves the
// destination alone and returns the pointer it was given. A negative size is refused like zero.
TEST(StrCopy, NullDestinationOrSizeAssertsAndWritesNothing) {
    cLogCapture log;
    char buffer[4] = {'q', 'q', 'q', 0};
    EXPECT_EQ(cStrCopyN(static_cast<char*>(nullptr), "a", 4), nullptr);
    EXPECT_TRUE(log.Asserted("sDest != NULL && nMaxSize > 0"));
    log.Clear();
    EXPECT_EQ(cStrCopyN(buffer, "a", 0), buffer);
    EXPECT_TRUE(log.Asserted("sDest != NULL && nMaxSize > 0"));
    EXPECT_STREQ(buffer, "qqq");
    log.Clear();
    EXPECT_EQ(cStrCopyNW(static_cast<char16_t*>(nullptr), u"a", 4), nullptr);
    EXPECT_EQ(cStrCopyNWA(static_cast<char16_t*>(nullptr), "a", 4), nullptr);
    EXPECT_EQ(cStrCopyNA(buffer, u"a", -1), buffer);
    EXPECT_EQ(cStrCatN(buffer, "a", 0), buffer);
    // One assertion is expected from each of the four calls since the last Clear.
    EXPECT_EQ(log.Assertions().size(), 4u);
    EXPECT_STREQ(buffer, "qqq");

    log.Clear();
    // The casts pick the pointer overloads, which have no size to check and therefore log the
    // shorter expression.
    cStrCopy(static_cast<char*>(nullptr), "a");
    cStrCopyW(static_cast<char16_t*>(nullptr), u"a");
    cStrCopyWA(static_cast<char16_t*>(nullptr), "a");
    cStrCopyA(static_cast<char*>(nullptr), u"a");
    cStrCat(static_cast<char*>(nullptr), "a");
    cStrCatW(static_cast<char16_t*>(nullptr), u"a");
    ASSERT_EQ(log.Assertions().size(), 6u);
    for (const cLogCapture::Assertion& a : log.Assertions()) EXPECT_EQ(a.expr, "sDest != NULL");
    EXPECT_TRUE(log.Contains("Assert( sDest != NULL )", LOG_RAW));
}

TEST(StrCat, AppendsUnboundedAndBounded) {
    char buffer[16] = "ab";
    char* p = buffer;
    cStrCat(p, "cd");
    EXPECT_STREQ(buffer, "abcd");
    cStrCat(p, nullptr);
    EXPECT_STREQ(buffer, "abcd");

    // The size is that of the whole buffer, not of the room left: with 6, "abcd" has space for 'e'
    // and the terminator at index 5.
    EXPECT_EQ(cStrCatN(buffer, "efgh", 6), buffer + 5);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(cStrCatN(buffer, "x", 6), buffer + 5);  // full: nothing appended
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(cStrCatN(buffer, nullptr, 16), buffer + 5);

    char full[4] = {'a', 'b', 'c', 'd'};  // unterminated: cut, never read past the size
    // The search for the end stops after four characters. The last one then gives way to a
    // terminator, so 'd' is lost and nothing is appended.
    EXPECT_EQ(cStrCatN(full, "x", 4), full + 3);
    EXPECT_STREQ(full, "abc");

    char16_t wide[8] = u"ab";
    char16_t* pw = wide;
    cStrCatW(pw, u"cd");
    EXPECT_EQ(std::u16string(wide), u"abcd");
    EXPECT_EQ(cStrCatNW(wide, u"efgh", 6), wide + 5);
    EXPECT_EQ(std::u16string(wide), u"abcde");
}

TEST(StrFormat, NarrowForms) {
    char buffer[64];
    char* p = buffer;
    EXPECT_EQ(cStrFormat(p, "%d-%s", 5, "x"), 3);
    EXPECT_STREQ(buffer, "5-x");
    // Appending forms return the start of the buffer, whereas cStrFormat returns a length and
    // cStrCatN the new end.
    EXPECT_EQ(cStrCatFormat(p, "[%08X]", 0xABCu), buffer);
    EXPECT_STREQ(buffer, "5-x[00000ABC]");
    EXPECT_EQ(cStrFormat(p, nullptr), 0);
    EXPECT_STREQ(buffer, "");

    // The count is what was stored, 4, where snprintf would report the full 8.
    EXPECT_EQ(cStrFormatN(buffer, 5, "%s", "abcdefgh"), 4);
    EXPECT_STREQ(buffer, "abcd");
    // Size 7 covers the existing "abcd" as well, leaving two digits and the terminator.
    EXPECT_EQ(cStrCatFormatN(buffer, 7, "%d", 12345), buffer);
    EXPECT_STREQ(buffer, "abcd12");
    EXPECT_EQ(cStrFormatN(buffer, 0, "%d", 1), 0);
}

TEST(StrFormat, WideFormsNarrowTheFormatAndWidenTheResult) {
    char16_t buffer[64];
    char16_t* p = buffer;
    EXPECT_EQ(cStrFormatW(p, u"Profile%i", 3), 8);
    EXPECT_EQ(std::u16string(buffer), u"Profile3");
    cStrFormatW(p, u"%08X%08X", 0x1234u, 0xABCDEF01u);
    EXPECT_EQ(std::u16string(buffer), u"00001234ABCDEF01");
    // %s and %c take narrow arguments even though the format is wide.
    cStrFormatW(p, u"%.2f|%s|%c|%%", 1.5, "txt", 'z');
    EXPECT_EQ(std::u16string(buffer), u"1.50|txt|z|%");
    cStrFormatW(p, u"%s", "\xE9");  // narrow arguments widen like cStrCopyWA
    EXPECT_EQ(buffer[0], 0xFFE9);
    EXPECT_EQ(cStrCatFormatW(p, u"+%d", 7), buffer);
    EXPECT_EQ(buffer[1], u'+');
    EXPECT_EQ(buffer[2], u'7');
    EXPECT_EQ(buffer[3], 0);

    // A long result fills the whole wide buffer: the in-place widening must keep every unit.
    std::string text(40, 'a');
    // Neighbouring characters differ, so a unit that was overwritten or shifted during widening
    // would show up.
    for (int i = 0; i < 40; ++i) text[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(cStrFormatW(p, u"%s", text.c_str()), 40);
    EXPECT_EQ(std::u16string(buffer), W(text.c_str()));

    struct {
        char16_t text[6];
        char16_t canary[2];
    } bounded;
    bounded.canary[0] = bounded.canary[1] = u'x';
    // The size is in units, not bytes: 6 allows five characters and the terminator.
    EXPECT_EQ(cStrFormatNW(bounded.text, 6, u"%s", "abcdefgh"), 5);
    EXPECT_EQ(std::u16string(bounded.text), u"abcde");
    EXPECT_EQ(cStrFormatNW(bounded.text, 6, nullptr), 0);
    EXPECT_EQ(bounded.text[0], 0);
    cStrFormatNW(bounded.text, 6, u"ab");
    cStrCatFormatNW(bounded.text, 6, u"%d", 98765);
    EXPECT_EQ(std::u16string(bounded.text), u"ab987");
    EXPECT_EQ(std::u16string(bounded.canary, 2), u"xx");
}

// A refused format yields length 0 and an empty buffer, so the old text doesn't survive as if it
// were the result. The check has to look past flags and width to find the 'l', as in %-5lc.
TEST(StrFormat, WideFormatsRefuseWideTextArguments) {
    cLogCapture log;
    char16_t buffer[16] = u"old";
    char16_t* p = buffer;
    EXPECT_EQ(cStrFormatW(p, u"a%ls", u"x"), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(log.Asserted("!bWideText", "wide text arguments are not supported by wide formats"));
    log.Clear();
    EXPECT_EQ(cStrFormatNW(buffer, 16, u"%S", u"x"), 0);
    EXPECT_EQ(cStrFormatNW(buffer, 16, u"%-5lc", u'x'), 0);
    EXPECT_EQ(log.Assertions().size(), 2u);

    log.Clear();
    // One unit over the limit is the shortest format that must be refused.
    std::u16string longFormat(cSTR_MAX_WIDE_FORMAT + 1, u'a');
    EXPECT_EQ(cStrFormatW(p, longFormat.c_str()), 0);
    EXPECT_TRUE(log.Asserted("nLength <= cSTR_MAX_WIDE_FORMAT", "wide format too long"));

    log.Clear();
    EXPECT_EQ(cStrFormatNW(buffer, 16, u"%ld|%5.1f", 12L, 2.0), 8);  // 'l' on numbers is fine
    EXPECT_EQ(std::u16string(buffer), u"12|  2.0");
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(StrFind, Characters) {
    const char* s = "hello";
    EXPECT_EQ(cStrFindChar(s, 'l'), s + 2);
    EXPECT_EQ(cStrFindChar(s, 'z'), nullptr);
    // The terminator counts as part of the searched text, as with strchr, so looking for it
    // returns the end instead of null.
    EXPECT_EQ(cStrFindChar(s, '\0'), s + 5);
    EXPECT_EQ(cStrFindChar(static_cast<const char*>(nullptr), 'a'), nullptr);
    // A writable text gives back a writable pointer, so the match can be changed in place.
    char writable[] = "a.b";
    *cStrFindChar(writable, '.') = '/';
    EXPECT_STREQ(writable, "a/b");

    const char16_t* w = u"hello";
    EXPECT_EQ(cStrFindCharW(w, u'o'), w + 4);
    EXPECT_EQ(cStrFindCharW(w, u'\0'), w + 5);
    EXPECT_EQ(cStrFindCharW(w, static_cast<char16_t>(0x016C)), nullptr);  // low byte 'l' is no match
}

// An empty pattern matches at the start, while a null pattern or a null text finds nothing. A
// pattern longer than the text must fail at the text's end.
TEST(StrFind, StringsTable) {
    const char* s = "Hello World";
    const struct {
        const char* sPattern;
        bool bNoCase;
        const char* pExpected;
    } cases[] = {
        {"WORLD", true, s + 6},
        {"WORLD", false, nullptr},
        {"World", false, s + 6},
        {"", false, s},
        {"", true, s},
        {"o", false, s + 4},
        {"Hello World!", true, nullptr},
        {"d", false, s + 10},
        {nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sPattern ? c.sPattern : "(null)");
        EXPECT_EQ(cStrFindString(s, c.sPattern, c.bNoCase), c.pExpected);
    }
    EXPECT_EQ(cStrFindString(static_cast<const char*>(nullptr), "a"), nullptr);
    // The try at index 0 matches "aa" and then fails on the third character. The search must
    // resume at index 1, not behind the matched part, or it would miss the hit.
    const char* overlap = "aaab";
    EXPECT_EQ(cStrFindString(overlap, "aab"), overlap + 1);
}

// The characters just outside the letter ranges must stay as they are, and so must the bytes 0xC9
// and 0xE9, although they differ by 0x20 like an ASCII letter pair. A null text is accepted and
// ignored.
TEST(StrCase, FoldsAsciiLettersOnly) {
    char text[] = "Hello, WORLD @[`{ \xC9\xE9";
    cStrToLower(text);
    EXPECT_STREQ(text, "hello, world @[`{ \xC9\xE9");
    cStrToUpper(text);
    EXPECT_STREQ(text, "HELLO, WORLD @[`{ \xC9\xE9");
    cStrToLower(nullptr);
    cStrToUpper(nullptr);
    EXPECT_EQ(cToUpper('a'), 'A');
    EXPECT_EQ(cToUpper('z'), 'Z');
    EXPECT_EQ(cToUpper('{'), '{');
    EXPECT_EQ(cToLower('Z'), 'z');
    EXPECT_EQ(cToLower('@'), '@');
    EXPECT_EQ(cToLower('\xC9'), '\xC9');
}

TEST(StrToFloat, NarrowAndWide) {
    EXPECT_FLOAT_EQ(cStrToFloat("1.5"), 1.5f);
    // Parsing stops at the first character that can't continue the number, unlike cStrToInt, which
    // rejects the whole text.
    EXPECT_FLOAT_EQ(cStrToFloat("-2.25x"), -2.25f);
    EXPECT_FLOAT_EQ(cStrToFloat(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(cStrToFloatW(u"2.25"), 2.25f);
    EXPECT_FLOAT_EQ(cStrToFloatW(nullptr), 0.0f);
    // Only the first 254 units are read: a long text of digits is cut there.
    std::u16string digits = u"0." + std::u16string(252, u'0') + u"9";
    EXPECT_FLOAT_EQ(cStrToFloatW(digits.c_str()), 0.0f);
    // The 7 is unit 254, the last one read; a cut one unit earlier would leave just zeros.
    std::u16string number = std::u16string(253, u'0') + u"7";
    EXPECT_FLOAT_EQ(cStrToFloatW(number.c_str()), 7.0f);
}

// nSize and the result both count bytes including the terminator. A character that doesn't fit
// whole is left out: the text needs 1 + 2 + 3 + 1 = 7 bytes, so size 6 drops the three-byte
// character and returns 4. The row from U+007F to U+0800 sits on the limits between one, two and
// three bytes.
TEST(StrToUTF8, Table) {
    const char16_t text[] = {0x41, 0xE9, 0x20AC, 0};
    const struct {
        const char16_t* sSrc;
        int nSize;
        int nExpected;
        const char* sBytes;
    } cases[] = {
        {text, 6, 4, "\x41\xC3\xA9"},
        {text, 7, 7, "\x41\xC3\xA9\xE2\x82\xAC"},
        {text, 3, 2, "\x41"},
        {text, 2, 2, "\x41"},
        {text, 1, 1, ""},
        {nullptr, 4, 1, ""},
        {u"\u007F\u0080\u07FF\u0800", 16, 9, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
        {u"\xFFFF", 8, 4, "\xEF\xBF\xBF"},
        {u"\xD83D\xDE00", 8, 7, "\xED\xA0\xBD\xED\xB8\x80"},  // surrogates stay unpaired
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSize);
        char out[16];
        memset(out, 'x', sizeof(out));
        EXPECT_EQ(cStrToUTF8(out, c.sSrc, c.nSize), c.nExpected);
        EXPECT_STREQ(out, c.sBytes);
        // Bytes from the returned count on must be untouched, even those still within nSize.
        for (int i = c.nExpected; i < 16; ++i) EXPECT_EQ(out[i], 'x') << i;
    }
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(cStrToUTF8(out, text, 0), 0);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(cStrToUTF8(nullptr, text, 8), 0);
}

TEST(StrLength, NarrowAndWide) {
    EXPECT_EQ(cStrLength(nullptr), 0);
    EXPECT_EQ(cStrLength(""), 0);
    EXPECT_EQ(cStrLength("abc"), 3);
    EXPECT_EQ(cStrLengthW(nullptr), 0);
    EXPECT_EQ(cStrLengthW(u"abcd"), 4);
}

TEST(FixedString, ConstructsZeroFilled) {
    alignas(cFixedString) unsigned char storage[sizeof(cFixedString)];
    memset(storage, 0xAA, sizeof(storage));
    // Without parentheses the object is default-initialized, so the zeros have to come from the
    // class's own constructor and not from the new expression.
    cFixedString* s = new (storage) cFixedString;
    for (unsigned char b : storage) ASSERT_EQ(b, 0);
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(s->GetLength(), 0);
    // The 256 characters are the entire object, which leaves no room for a stored length.
    EXPECT_EQ(sizeof(cFixedString), 256u);
}

TEST(FixedString, FormatKeeps255Characters) {
    cFixedString s;
    std::string text(300, 'a');
    for (int i = 0; i < 300; ++i) text[i] = static_cast<char>('a' + i % 26);
    s.Format("%s", text.c_str());
    EXPECT_EQ(s.GetLength(), 255);
    EXPECT_EQ(std::string(s.c_str()), text.substr(0, 255));
    // A null format empties the string here, whereas AppendFormat with null leaves it unchanged.
    s.Format(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s.FormatU(reinterpret_cast<const unsigned char*>("%d\xE9"), 42);
    EXPECT_STREQ(s.c_str(), "42\xE9");
    s.InitFormat("x%c", 'y');
    EXPECT_STREQ(s.c_str(), "xy");
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetBuffer()[1], 'y');  // Clear touches only the first character
}

// Of the 256 characters one is kept for the terminator, so 250 characters leave room for five
// more, "01234".
TEST(FixedString, AppendFormatNeverWritesPast256) {
    struct {
        cFixedString s;
        char canary[16];
    } guarded;
    memset(guarded.canary, 'x', sizeof(guarded.canary));
    guarded.s.Format("%s", std::string(250, 'a').c_str());
    guarded.s.AppendFormat("%s", "0123456789");
    EXPECT_EQ(guarded.s.GetLength(), 255);
    EXPECT_EQ(std::string(guarded.s.c_str() + 250), "01234");
    guarded.s.AppendFormat("%d", 7);  // already full: nothing more fits
    EXPECT_EQ(guarded.s.GetLength(), 255);

    // With no terminator left, GetLength stops at 256. The next append must first restore a
    // terminator at index 255, which costs one 'z' and leaves no room for "more".
    memset(guarded.s.GetBuffer(), 'z', 256);  // unterminated through the writable buffer
    EXPECT_EQ(guarded.s.GetLength(), 256);
    guarded.s.AppendFormat("%s", "more");
    EXPECT_EQ(guarded.s.GetLength(), 255);
    EXPECT_EQ(std::string(guarded.canary, 16), std::string(16, 'x'));

    cFixedString s;
    s.Format("ab");
    s.AppendFormat(nullptr);
    EXPECT_STREQ(s.c_str(), "ab");
    s.AppendFormat("-%s-%d", "c", 1);
    EXPECT_STREQ(s.c_str(), "ab-c-1");
}

}  // namespace
