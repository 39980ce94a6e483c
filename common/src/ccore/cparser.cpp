/*
 * Walks a cursor through zero-terminated text, matching literals and copying out the values
 * between them. The matching and reading methods first drop characters from their skip set, then
 * test or search from there; that skipping stays done even when the match fails. The text is not
 * copied, so it must outlive the parser. Case folding is chosen once per parser and applies to
 * literals.
 */
#include "ccore/cparser.h"

#include <cstdint>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cstrutil.h"

namespace {
const char* const PARSER_TRUNCATED = "cParser::Value buffer size too small.  Value truncated.";
}  // namespace

// A null text parses as an empty one, so the cursor can be dereferenced from the start.
cParser::cParser(const char* text, bool bNoCase)
    : m_bNoCase(bNoCase), m_pStart(text ? text : ""), m_pCursor(m_pStart) {}

// The runs between markup are short, so plain loops beat the C library's table-building scans.

void cParser::SkipCharacters(const char* set) {
    if (set == nullptr || !IsCharacterInSet(*m_pCursor, set)) return;  // mostly nothing to skip
    // The terminator must not count as a member of the set, or this loop would run off the text.
    while (IsCharacterInSet(*++m_pCursor, set)) {
    }
}

bool cParser::MatchString(const char* literal, const char* skip, bool bAnchored) {
    SkipCharacters(skip);
    if (literal == nullptr || *literal == 0) return true;
    const char* match =
        bAnchored ? (MatchAt(m_pCursor, literal) ? m_pCursor : nullptr) : FindLiteral(m_pCursor, literal);
    if (match == nullptr) return false;
    m_pCursor = match + strlen(literal);
    return true;
}

// Leaves the cursor behind the character found; if there is none, it returns 0 and stays after the
// skipped characters.
char cParser::SkipToCharacter(const char* set, const char* skip) {
    SkipCharacters(skip);
    const char* found = FindCharacter(m_pCursor, set);
    if (*found == 0) return 0;
    m_pCursor = found + 1;
    return *found;
}

// Stops on the terminator without consuming it. A return of 0 means the end of the text, or a bad
// buffer, which leaves the cursor alone.
char cParser::Value(char* buffer, int size, const char* terminators, const char* skip) {
    if (!CheckBuffer(buffer, size)) return 0;
    SkipCharacters(skip);
    const char* from = m_pCursor;
    m_pCursor = FindCharacter(from, terminators);
    CopyValue(buffer, size, from, m_pCursor);
    return *m_pCursor;
}

// Consumes the terminator, unlike the overload above: "abc-->x" with "-->" copies "abc" and stops
// at the x. Without a match it takes the rest of the text and returns false; an empty terminator
// gives an empty value and true.
bool cParser::Value(char* buffer, int size, cLiteral terminator, const char* skip) {
    if (!CheckBuffer(buffer, size)) return false;
    SkipCharacters(skip);
    const char* from = m_pCursor;
    const char* literal = terminator.m_sText ? terminator.m_sText : "";
    const char* match = *literal ? FindLiteral(from, literal) : from;
    const char* to = match ? match : from + strlen(from);
    CopyValue(buffer, size, from, to);
    m_pCursor = match ? match + strlen(literal) : to;
    return match != nullptr;
}

char cParser::PeekAway(int offset) const {
    if (offset < 0) return m_pCursor - m_pStart >= -static_cast<long>(offset) ? m_pCursor[offset] : 0;
    // Steps one by one because an offset past the terminator would read outside the text.
    for (int i = 0; i < offset; ++i)
        if (m_pCursor[i] == 0) return 0;
    return m_pCursor[offset];
}

const char* cParser::FindCharacter(const char* p, const char* set) {
    if (set == nullptr || set[0] == 0) return p + strlen(p);
    if (set[1] == 0) {
        const char c = set[0];
        while (*p != 0 && *p != c) ++p;
        return p;
    }
    // Sets are a few ASCII characters: one bit per character below 128, kept in two registers, the
    // terminator's included, so each step is a single test.
    uint64_t low = 1, high = 0;
    for (const char* q = set; *q; ++q) {
        const unsigned c = static_cast<unsigned char>(*q);
        if (c >= 128) return FindCharacterSlow(p, set);
        (c < 64 ? low : high) |= uint64_t(1) << (c & 63);
    }
    for (;; ++p) {
        const unsigned c = static_cast<unsigned char>(*p);
        const uint64_t word = c < 64 ? low : high;
        // Without the c < 128 test, byte 193 would share bit 1 of the high word with 'A' (65) and
        // end the scan there.
        if (c < 128 && ((word >> (c & 63)) & 1)) return p;
    }
}

const char* cParser::FindCharacterSlow(const char* p, const char* set) {
    while (*p != 0 && !IsCharacterInSet(*p, set)) ++p;
    return p;
}

const char* cParser::FindLiteral(const char* p, const char* literal) const {
    if (!m_bNoCase) return strstr(p, literal);
    const size_t length = strlen(literal);
    for (; *p; ++p) {
        if (MatchAt(p, literal)) return p;
        if (strnlen(p, length) < length) return nullptr;  // too little text left for any match
    }
    return nullptr;
}

bool cParser::MatchAt(const char* p, const char* literal) const {
    if (!m_bNoCase) {
        for (; *literal; ++p, ++literal)
            if (*p != *literal) return false;
        return true;
    }
    for (; *literal; ++p, ++literal)
        if (*p == 0 || cToLower(*p) != cToLower(*literal)) return false;
    return true;
}

void cParser::CopyValue(char* buffer, int size, const char* from, const char* to) {
    size_t length = static_cast<size_t>(to - from);
    // With size 4, "abcdef" is stored as "abc". CheckBuffer has already ruled out sizes below 1,
    // which would wrap here.
    if (length > static_cast<size_t>(size - 1)) {
        cASSERTFALSE(PARSER_TRUNCATED);
        length = static_cast<size_t>(size - 1);
    }
    memcpy(buffer, from, length);
    buffer[length] = 0;
}

bool cParser::CheckBuffer(const char* buffer, int size) {
    if (buffer != nullptr && size >= 1) return true;
    // clang-format off
    cASSERTMSG(( buffer != nullptr ) && ( size >= 1 ), PARSER_TRUNCATED);
    // clang-format on
    return false;
}
