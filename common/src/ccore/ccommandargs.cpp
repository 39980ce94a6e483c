/*
 * Reads arguments one after another from a text that is kept by pointer, so the text must outlive
 * the reader. Between calls m_pCursor stands at the start of a word or at the end of the text.
 */
#include "ccore/ccommandargs.h"

#include <climits>
#include <cstdlib>

#include "ccore/cfixedstring.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

cCommandArgs::cCommandArgs(const char* text) : m_pCursor(text ? text : "") { SkipBlanks(); }

void cCommandArgs::SkipBlanks() {
    while (IsBlank(*m_pCursor)) ++m_pCursor;
}

void cCommandArgs::SkipWord() {
    while (*m_pCursor && !IsBlank(*m_pCursor)) ++m_pCursor;
    SkipBlanks();
}

bool cCommandArgs::ReadInt(int* value) {
    char* end = nullptr;
    // Base 0 follows the prefix: 0x10 gives 16 and 010 gives 8. At the end of the text, end stays
    // null and the read fails.
    long long n = !*m_pCursor ? 0 : std::strtoll(m_pCursor, &end, 0);
    bool ok = end && end != m_pCursor;
    *value = !ok ? 0 : n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    // The whole word is used up, even when just its start is a number: 12abc gives 12.
    SkipWord();
    return ok;
}

bool cCommandArgs::ReadFloat(float* value) {
    char* end = nullptr;
    float f = !*m_pCursor ? 0.0f : std::strtof(m_pCursor, &end);
    bool ok = end && end != m_pCursor;
    *value = ok ? f : 0.0f;
    SkipWord();
    return ok;
}

bool cCommandArgs::ReadWord(cFixedString* word) {
    word->Clear();
    if (!*m_pCursor) return false;
    char* out = word->GetBuffer();
    int n = 0;
    bool quoted = *m_pCursor == '"';
    if (quoted) ++m_pCursor;
    for (; *m_pCursor && (quoted ? *m_pCursor != '"' : !IsBlank(*m_pCursor)); ++m_pCursor)
        if (n < cFixedString::cFIXEDSTRING_SIZE - 1) out[n++] = *m_pCursor;
    out[n] = 0;
    if (quoted && *m_pCursor == '"') ++m_pCursor;
    SkipWord();
    return true;
}
