#include "gcgamecore/gcvalue/gcformatstring.h"

#include "ccore/clog.h"
#include "ccore/cparser.h"
#include "ccore/cwtextwriter.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcFormatString);

namespace {
namespace gcFormatScan {

// Characters of an index text that count, the terminator included.
constexpr int INDEX_SIZE = 8;

// The index text as a decimal integer with an optional "-", blanks after it allowed; any other
// character gives 0.
int ParseIndex(const char* text) {
    int sign = 1;
    if (*text == '-') {
        sign = -1;
        ++text;
    }
    int value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
    for (; *text; ++text)
        if (!cParser::IsCharacterInSet(*text, cParser::WHITESPACE)) return 0;
    return sign * value;
}

void AppendInt(cwTextWriter& out, int32_t value) {
    char16_t digits[12];
    int n = 0;
    // Unsigned, so that the lowest value has its digits too.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) out.Append(u'-');
    while (n > 0) out.Append(digits[--n]);
}

}  // namespace gcFormatScan
}  // namespace

void gcFormatString::GetText(char16_t* out, int size) const {
    if (!out || size < 1) return;
    cwTextWriter writer(out, size);
    writer.Append(static_cast<const char16_t*>(nullptr));
    const gcString* string = m_Format.GetItem(0);
    const char16_t* format = string ? string->GetText() : nullptr;
    if (!format) return;

    // The text is scanned as it is; a narrow shadow of it, with every character from 0x80 on as a
    // character that is no syntax, drives the parser, so that a placeholder starts only at a real
    // "{".
    char16_t work[WORK_SIZE];
    char shadow[WORK_SIZE];
    int length = 0;
    for (; format[length] && length < WORK_SIZE - 1; ++length) {
        work[length] = format[length];
        shadow[length] = format[length] < 0x80 ? char(format[length]) : '?';
    }
    work[length] = 0;
    shadow[length] = 0;
    char report[WORK_SIZE];
    gcNarrowText(report, WORK_SIZE, work);
    if (format[length])
        cLogWarning("FormatString: Format text longer than [%i] characters is cut [%s]", WORK_SIZE - 1,
                    report);

    cParser parser(shadow, false);
    while (char c = parser.Peek()) {
        if (c != '{') {
            writer.Append(work[parser.GetCursor() - shadow]);
            parser.Advance();
            continue;
        }
        parser.Advance();
        char indexText[gcFormatScan::INDEX_SIZE];
        parser.Value(indexText, gcFormatScan::INDEX_SIZE, ":", cParser::WHITESPACE);
        parser.SkipToCharacter(":", cParser::WHITESPACE);
        const int index = gcFormatScan::ParseIndex(indexText);
        const char code = parser.SkipToCharacter("is}", cParser::WHITESPACE);
        if (code == 'i') {
            gcValue* value = index >= 0 && index < m_Values.GetSize() ? m_Values[index] : nullptr;
            if (value)
                gcFormatScan::AppendInt(writer, gcValue::ToInt(value->Execute()));
            else
                cLogWarning("FormatString: Value index [%i] out of range or invalid [%s]", index, report);
        } else if (code == 's') {
            const gcStringValue* text =
                index >= 0 && index < m_Strings.GetSize() ? m_Strings[index] : nullptr;
            if (text) {
                text->GetText(writer.GetCursor(), int(writer.GetEnd() - writer.GetCursor()));
                writer.MoveToTerminator();
            } else {
                cLogWarning("FormatString: String index [%i] out of range or invalid [%s]", index, report);
            }
        } else if (code != 0) {
            cLogWarning("FormatString: Invalid code in format string [%s]", report);
            continue;
        }
        if (code == 'i' || code == 's') parser.SkipToCharacter("}", cParser::WHITESPACE);
    }
}

#if !defined(KG_FINAL)
void gcFormatString::Describe(cTextWriter& text) const {
    char name[256];
    text.Append(m_Format.Describe(name, sizeof(name), false));
}
#endif
