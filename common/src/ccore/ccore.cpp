#include "ccore/ccore.h"

#include <cstdint>
#include <cstdlib>

#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/coption.h"
#include "ccore/cstrutil.h"

namespace {

const char* s_sCommandLine = nullptr;  // the caller's text, kept by reference
bool s_bRestartRequested = false;
bool s_bRestarted = false;

// Space for a build step to write build information into the program file.
__attribute__((used)) const char s_sBuildInfo[] = "KLGBuildInfo:                                        ";
constexpr int BUILD_INFO_MARKER_LENGTH = 13;
static_assert(sizeof(s_sBuildInfo) == 54, "a 13-character marker and 40 blanks");

// "Jan  5 2011" and "17:02:18" as "Jan 05 2011 17:02:18".
struct cBuildDate {
    char s[21];
    constexpr cBuildDate(const char* date, const char* time) : s{} {
        for (int i = 0; i < 11; ++i) s[i] = date[i];
        if (s[4] == ' ') s[4] = '0';
        s[11] = ' ';
        for (int i = 0; i < 8; ++i) s[12 + i] = time[i];
    }
};
constexpr cBuildDate BUILD_DATE(__DATE__, __TIME__);

bool IsSpace(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Calls found with each place of line where an option can start (at the start of the line or after
// a blank, outside a quoted value), the '/' skipped, until it returns true; that place or null.
template <class Found>
const char* ForEachOption(const char* line, Found found) {
    bool quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"') quoted = !quoted;
        // An argument quoted whole ("/name=a b") opens its quote right before the slash.
        const bool opensArgument = quoted && p > line && p[-1] == '"' && (p - 1 == line || IsSpace(p[-2]));
        if ((quoted && !opensArgument) || *p != '/' || (p > line && !IsSpace(p[-1]) && !opensArgument))
            continue;
        if (found(p + 1)) return p + 1;
    }
    return nullptr;
}

bool EndsName(char c) { return c == 0 || IsSpace(c) || c == '=' || c == '"'; }

// The first "/name" of line where an option can start, followed by the end, a blank or '='.
const char* FindOption(const char* line, const char* name) {
    const int length = cStrLength(name);
    return ForEachOption(line, [&](const char* hit) {
        int n = 0;
        while (n < length && hit[n] == name[n]) ++n;
        char after = hit[n];
        return n == length && (after == 0 || IsSpace(after) || after == '=');
    });
}

// Past the value that follows an option's name at p (after one separator and any blanks, quoted
// or up to the next blank), as ReadValue reads it.
const char* SkipValue(const char* p) {
    if (!*p) return p;
    ++p;
    while (IsSpace(*p)) ++p;
    const bool quoted = *p == '"';
    if (quoted) ++p;
    while (*p && (quoted ? *p != '"' : !IsSpace(*p))) ++p;
    return p;
}

void ReadValue(const char* p, cFixedString* value) {
    char* out = value->GetBuffer();
    int n = 0;
    ++p;  // the one separator
    while (IsSpace(*p)) ++p;
    bool quoted = *p == '"';
    if (quoted) ++p;
    for (; *p && (quoted ? *p != '"' : !IsSpace(*p)) && n < cFixedString::cFIXEDSTRING_SIZE - 1; ++p)
        out[n++] = *p;
    out[n] = 0;
}

// The option's value, in lower case or as typed; both look in the same 255 characters.
bool LookUp(const char* name, cFixedString* value, bool keepCase) {
    if (!s_sCommandLine) return false;
    if (value) value->Clear();
    if (!name || !*name) return false;
    // Working copies, cut at 255 characters: the command line comes from outside.
    cFixedString typed, line, option;
    cStrCopyN(typed.GetBuffer(), s_sCommandLine, cFixedString::cFIXEDSTRING_SIZE);
    cStrCopyN(option.GetBuffer(), name, cFixedString::cFIXEDSTRING_SIZE);
    line = typed;
    cStrToLower(line.GetBuffer());
    cStrToLower(option.GetBuffer());
    const char* hit = FindOption(line.c_str(), option.c_str());
    if (!hit) return false;
    const char* after = hit + option.GetLength();
    if (!*after || !value) return true;
    // Lower-casing moves no character, so the value as typed stands at the same place.
    ReadValue(keepCase ? typed.c_str() + (after - line.c_str()) : after, value);
    return true;
}

// The whole text is the number: optional sign, digits, nothing after.
bool ParseWhole(const char* text, long long* number) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!IsDigit(*p)) return false;
    long long n = 0;
    for (; IsDigit(*p); ++p) {
        if (n > (INT64_MAX - 9) / 10) return false;  // far beyond any option's range
        n = n * 10 + (*p - '0');
    }
    if (*p) return false;
    *number = negative ? -n : n;
    return true;
}

}  // namespace

void cCore::SetCommandLine(const char* commandLine) {
    cLogInfo("Command line: %s", commandLine ? commandLine : "???");
    s_sCommandLine = commandLine;
    if (commandLine && cStrLength(commandLine) >= cFixedString::cFIXEDSTRING_SIZE)
        cLogWarning("Command line longer than %d characters; options past it are not seen",
                    cFixedString::cFIXEDSTRING_SIZE - 1);
}

bool cCore::GetOption(const char* name, cFixedString* value) { return LookUp(name, value, false); }

bool cCore::GetOptionAsTyped(const char* name, cFixedString* value) { return LookUp(name, value, true); }

bool cCore::IsHelpRequested(const char* line) {
    static const char* const s_words[] = {"--help", "-h", "/?"};
    bool quoted = false;
    for (const char* p = line; p && *p; ++p) {
        if (*p == '"') quoted = !quoted;
        if (quoted || (p > line && !IsSpace(p[-1]))) continue;
        for (const char* word : s_words) {
            const int length = cStrLength(word);
            if (cStrCompareN(p, word, length) == 0 && (p[length] == 0 || IsSpace(p[length]))) return true;
        }
    }
    return false;
}

int cCore::WarnUnknownOptions(const char* line, const cOptionInfo* options, int count) {
    if (!line) return 0;
    cFixedString copy;
    cStrCopyN(copy.GetBuffer(), line, cFixedString::cFIXEDSTRING_SIZE);
    int unknown = 0;
    const char* valueEnd = nullptr;  // the end of the value that the last option took
    ForEachOption(copy.c_str(), [&](const char* hit) {
        // A value that starts with a slash (an absolute path) is its option's, not an option.
        if (valueEnd && hit < valueEnd) return false;
        int length = 0;
        while (!EndsName(hit[length])) ++length;
        for (int i = 0; i < count; ++i)
            if (cStrLength(options[i].sName) == length &&
                cStrCompareN(hit, options[i].sName, length, true) == 0) {
                if (options[i].sValue) valueEnd = SkipValue(hit + length);
                return false;
            }
        cLogWarning("Unknown option \"/%.*s\"; --help lists the options", length, hit);
        ++unknown;
        return false;
    });
    return unknown;
}

cCore::eOptionValue cCore::GetOptionInt(const char* name, int minimum, int maximum, int* value) {
    cFixedString text;
    if (!GetOption(name, &text)) return OPTION_ABSENT;
    long long number = 0;
    if (!ParseWhole(text.c_str(), &number) || number < minimum || number > maximum) {
        cLogError("Option \"/%s\": \"%s\" is not a whole number from %d to %d", name, text.c_str(), minimum,
                  maximum);
        return OPTION_INVALID;
    }
    if (value) *value = static_cast<int>(number);
    return OPTION_SET;
}

cCore::eOptionValue cCore::GetOptionFloat(const char* name, float minimum, float maximum, float* value) {
    cFixedString text;
    if (!GetOption(name, &text)) return OPTION_ABSENT;
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    // NaN fails both comparisons.
    if (text.GetLength() == 0 || *end || !(number >= minimum && number <= maximum)) {
        cLogError("Option \"/%s\": \"%s\" is not a number from %g to %g", name, text.c_str(),
                  static_cast<double>(minimum), static_cast<double>(maximum));
        return OPTION_INVALID;
    }
    if (value) *value = number;
    return OPTION_SET;
}

void cCore::SetRestartRequested(bool requested) { s_bRestartRequested = requested; }
bool cCore::IsRestartRequested() { return s_bRestartRequested; }
void cCore::SetRestarted(bool restarted) { s_bRestarted = restarted; }
bool cCore::WasRestarted() { return s_bRestarted; }

uint32_t cCore::GetBuildId() {
    static const uint32_t s_nBuildId = BuildIdFromTime(__TIME__);  // start-up asks first
    return s_nBuildId;
}

uint32_t cCore::BuildIdFromTime(const char* time) {
    static const int DIGITS[] = {0, 1, 3, 4, 6, 7};
    if (!time || cStrLength(time) != 8 || time[2] != ':' || time[5] != ':') return 1;
    uint32_t id = 0;
    for (int i : DIGITS) {
        if (!IsDigit(time[i])) return 1;
        id = id * 10 + static_cast<uint32_t>(time[i] - '0');
    }
    return id | 1u;
}

const char* cCore::GetBuildDate() { return BUILD_DATE.s; }

const char* cCore::GetBuildInfo() { return s_sBuildInfo + BUILD_INFO_MARKER_LENGTH; }

const char* cCore::GetPlatformName(int platform) {
    static constexpr const char* NAMES[] = {"pc", "gc", "xbox", "ps2", "psp", "dtw", "ps3", "x360", "wii"};
    constexpr int COUNT = static_cast<int>(sizeof(NAMES) / sizeof(NAMES[0]));
    return platform >= 0 && platform < COUNT ? NAMES[platform] : nullptr;
}
