#include "ccore/ccore.h"

#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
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

bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first hit of name in line that stands after a '/' and before the end, a blank or '='.
const char* FindOption(const char* line, const char* name) {
    for (const char* hit = cStrFindString(line, name); hit; hit = cStrFindString(hit + 1, name)) {
        char after = hit[cStrLength(name)];
        if (hit > line && hit[-1] == '/' && (after == 0 || IsBlank(after) || after == '=')) return hit;
    }
    return nullptr;
}

void ReadValue(const char* p, cFixedString* value) {
    char* out = value->GetBuffer();
    int n = 0;
    ++p;  // the one separator
    while (IsBlank(*p)) ++p;
    bool quoted = *p == '"';
    if (quoted) ++p;
    for (; *p && (quoted ? *p != '"' : !IsBlank(*p)) && n < cFixedString::cFIXEDSTRING_SIZE - 1; ++p)
        out[n++] = *p;
    out[n] = 0;
}

}  // namespace

void cCore::SetCommandLine(const char* commandLine) {
    cLogInfo("Command line: %s", commandLine ? commandLine : "???");
    s_sCommandLine = commandLine;
}

bool cCore::GetOption(const char* name, cFixedString* value) {
    if (!s_sCommandLine) return false;
    if (value) value->Clear();
    if (!name || !*name) return false;
    // Working copies, cut at 255 characters: the command line comes from outside.
    cFixedString line, option;
    cStrCopyN(line.GetBuffer(), s_sCommandLine, cFixedString::cFIXEDSTRING_SIZE);
    cStrCopyN(option.GetBuffer(), name, cFixedString::cFIXEDSTRING_SIZE);
    cStrToLower(line.GetBuffer());
    cStrToLower(option.GetBuffer());
    const char* hit = FindOption(line.c_str(), option.c_str());
    if (!hit) return false;
    const char* after = hit + option.GetLength();
    if (*after && value) ReadValue(after, value);
    return true;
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
