#include "win32/winentry.h"

#include <cstring>
#include <string>

namespace {

// Quotes as the C runtime's parser expects: backslashes are literal except before a quote, where
// each is doubled, and the quote itself is escaped.
void AppendQuoted(std::string& line, const char* arg) {
    line += '"';
    size_t backslashes = 0;
    for (const char* p = arg; *p; ++p) {
        if (*p == '\\') {
            ++backslashes;
            continue;
        }
        line.append(*p == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += *p;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

bool NeedsQuotes(const char* arg) {
    if (!*arg) return true;
    for (const char* p = arg; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '"') return true;
    return false;
}

}  // namespace

size_t PlatJoinCommandLine(int argc, const char* const* argv, char* out, size_t size) {
    std::string line;
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        if (i > 1) line += ' ';
        if (NeedsQuotes(argv[i]))
            AppendQuoted(line, argv[i]);
        else
            line += argv[i];
    }
    if (out && size > 0) {
        size_t n = line.size() < size ? line.size() : size - 1;
        std::memcpy(out, line.data(), n);
        out[n] = 0;
    }
    return line.size();
}
