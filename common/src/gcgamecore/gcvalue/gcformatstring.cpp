#include "gcgamecore/gcvalue/gcformatstring.h"

#include <cstring>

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

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
// The first position from i before end that holds no blank; end when none does.
int SkipBlanks(const char16_t* text, int i, int end) {
    while (i < end && IsBlank(text[i])) ++i;
    return i;
}
// The first position from i before end that holds a character of the set; end when none does.
int Find(const char16_t* text, int i, int end, const char16_t* set) {
    for (; i < end; ++i)
        for (const char16_t* c = set; *c; ++c)
            if (text[i] == *c) return i;
    return end;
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

    // The text is scanned as it is, up to WORK_SIZE - 1 characters: characters from 0x80 on are
    // copied and never taken for syntax.
    const char16_t* work = format;
    int length = 0;
    while (format[length] && length < WORK_SIZE - 1) ++length;
    // The working text as the reports show it, made only for a report.
    char report[WORK_SIZE];
    report[0] = 0;
    auto reportText = [&report, work, length]() -> const char* {
        if (!report[0]) gcNarrowText(report, length + 1, work);
        return report;
    };
    if (format[length])
        cLogWarning("FormatString: Format text longer than [%i] characters is cut [%s]", WORK_SIZE - 1,
                    reportText());

    int pos = 0;
    while (pos < length) {
        // Plain text up to the next placeholder goes out in one copy, cut to the places left.
        int run = pos;
        while (run < length && work[run] != u'{') ++run;
        if (run > pos) {
            const int room = int(writer.GetEnd() - writer.GetCursor()) - 1;
            const int n = run - pos < room ? run - pos : room;
            char16_t* cursor = writer.GetCursor();
            std::memcpy(cursor, work + pos, size_t(n) * sizeof(char16_t));
            cursor[n] = 0;
            writer.MoveToTerminator();
            pos = run;
            continue;
        }
        // The placeholder: blanks, the index text up to ":" (its first 7 characters count), then
        // past the ":", blanks, the code (the next of "i", "s" or "}"), and after a value or string
        // code past the next "}". Positions without the character stay at the end.
        int i = gcFormatScan::SkipBlanks(work, pos + 1, length);
        const int colon = gcFormatScan::Find(work, i, length, u":");
        char indexText[WORK_SIZE];
        // Characters from 0x80 on are no digits: as "?" they make the index 0.
        for (int k = i; k < colon; ++k) indexText[k - i] = work[k] < 0x80 ? char(work[k]) : '?';
        indexText[colon - i] = 0;
        if (colon - i >= gcFormatScan::INDEX_SIZE) {
            // The parser cuts a longer index text and reports it.
            char cut[gcFormatScan::INDEX_SIZE];
            cParser(indexText, false).Value(cut, gcFormatScan::INDEX_SIZE, ":", nullptr);
            std::memcpy(indexText, cut, sizeof(cut));
        }
        const int index = gcFormatScan::ParseIndex(indexText);
        i = gcFormatScan::SkipBlanks(work, colon < length ? colon + 1 : length, length);
        const int at = gcFormatScan::Find(work, i, length, u"is}");
        const char code = at < length ? char(work[at]) : 0;
        pos = at < length ? at + 1 : length;
        if (code == 'i') {
            gcValue* value = index >= 0 && index < m_Values.GetSize() ? m_Values[index] : nullptr;
            if (value)
                gcFormatScan::AppendInt(writer, gcValue::ToInt(value->Execute()));
            else
                cLogWarning("FormatString: Value index [%i] out of range or invalid [%s]", index,
                            reportText());
        } else if (code == 's') {
            const gcStringValue* text =
                index >= 0 && index < m_Strings.GetSize() ? m_Strings[index] : nullptr;
            if (text) {
                text->GetText(writer.GetCursor(), int(writer.GetEnd() - writer.GetCursor()));
                writer.MoveToTerminator();
            } else {
                cLogWarning("FormatString: String index [%i] out of range or invalid [%s]", index,
                            reportText());
            }
        } else if (code != 0) {
            cLogWarning("FormatString: Invalid code in format string [%s]", reportText());
        }
        if (code == 'i' || code == 's') {
            const int close =
                gcFormatScan::Find(work, gcFormatScan::SkipBlanks(work, pos, length), length, u"}");
            pos = close < length ? close + 1 : length;
        }
    }
}

#if !defined(KG_FINAL)
void gcFormatString::Describe(cTextWriter& text) const {
    char name[256];
    text.Append(m_Format.Describe(name, sizeof(name), false));
}
#endif
