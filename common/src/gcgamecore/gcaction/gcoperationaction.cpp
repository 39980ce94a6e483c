/*
 * Holds conversions that script actions share: numbers and flags from optional values, ASCII text
 * from string values, formatted reports and the integer at the start of a text. In builds without
 * KG_FINAL, Line writes a description: the constructor writes the opening, the argument methods
 * add the commas, and the destructor closes the parenthesis.
 */
#include "gcgamecore/gcaction/gcoperationaction.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"
#include "gcgamecore/gcscript/gcstringvalue.h"

namespace gcOperation {

int32_t Int(const gcValueRef& value) { return value.Get() ? gcValue::ToInt(value.GetFloat()) : 0; }

int32_t Index(const gcValueRef& value) { return value.Get() ? gcValue::ToIndex(value.GetFloat()) : 0; }

bool Flag(const gcValueRef& value) { return value.Get() && value.GetFloat() != 0.0f; }

// Writes '?' for each UTF-16 unit outside 0x20 to 0x7E and returns false if there was one. Text
// that is missing or cut short doesn't count as a failure.
bool Text(const gcStringValue* value, char* out, int size) {
    if (!out || size <= 0) return true;
    out[0] = 0;
    if (!value || size == 1) return true;
    constexpr int WIDE = 2048;
    char16_t wide[WIDE + 1] = {};
    const int limit = size < WIDE ? size : WIDE;
    value->GetText(wide, limit);
    bool clean = true;
    int i = 0;
    // The bound keeps room for the terminator: a size of 4 takes at most three characters.
    for (; i + 1 < limit && wide[i]; ++i) {
        const char16_t c = wide[i];
        const bool printable = c >= 0x20 && c < 0x7F;
        clean = clean && printable;
        out[i] = printable ? static_cast<char>(c) : '?';
    }
    out[i] = 0;
    return clean;
}

void Report(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cREPORT(text);
}

// Text after the number is ignored, no number gives 0, and one too large is held at the int32_t
// limit: " -12ab" gives -12, "--5" gives 0 and "99999999999" gives 2147483647.
int32_t LeadingNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    // The sign is read by hand because from_chars accepts no plus sign.
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t number = 0;
    const std::from_chars_result result = std::from_chars(text, text + std::strlen(text), number);
    if (result.ec == std::errc::result_out_of_range) return negative ? INT32_MIN : INT32_MAX;
    // A second sign is no digit.
    if (result.ec != std::errc() || number < 0) return 0;
    if (negative) return -number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(-number);
    return number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
}

#if !defined(KG_FINAL)
Line::Line(cTextWriter& text, const char* prefix) : m_text(text) {
    char head[64];
    // The prefix serves as the format, with one string to fill in, so it can hold at most one %s.
    std::snprintf(head, sizeof(head), prefix, "?\?\?");
    m_text.Append(head);
    const size_t length = std::strlen(head);
    m_bBlankEnd = length > 0 && head[length - 1] == ' ';
}

// With no argument after a blank, the closing blank is dropped: "X( " ends as "X( )".
Line::~Line() { m_text.Append(!m_bAny && m_bBlankEnd ? ")" : " )"); }

void Line::Next() {
    if (m_bAny) m_text.Append(", ");
    m_bAny = true;
}

Line& Line::Value(const gcValueRef& value) {
    Next();
    value.Describe(m_text);
    return *this;
}

Line& Line::String(const gcStringValue* value) {
    Next();
    if (!value) {
        m_text.Append("<none>");
        return *this;
    }
    char name[256] = {};
    value->GetName(name, sizeof(name));
    m_text.Append(name);
    return *this;
}

Line& Line::Text(const char* argument) {
    Next();
    m_text.Append(argument);
    return *this;
}

#endif

}  // namespace gcOperation
