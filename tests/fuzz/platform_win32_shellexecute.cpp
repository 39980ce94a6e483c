// Fuzz target: the web-address check of ShellExecuteA. The input is split at its NUL bytes into
// the operation, the file, the parameters and the directory (a missing part is null, and the first
// byte's low bit makes the operation null as well). The stand-in records what it would open instead
// of starting anything. Invariants: only the default or "open" operation, no parameters, no
// directory and an address starting http:// or https:// succeed, and then exactly that address is
// what would be opened; everything else opens nothing.
// Runs in CI: 48000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32/windebug.h"
#include "win32/winshell.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Quiet(const char*) {}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (PlatSetDebugOutputSink(Quiet), PlatShellSetRecording(true), true);
    (void)s_bReady;
    if (size < 1 || size > 4096) return 0;
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    auto part = [&parts](size_t i) -> const char* { return i < parts.size() ? parts[i].c_str() : nullptr; };
    const char* operation = (data[0] & 1) ? nullptr : part(0);
    const char* file = part(1);
    const char* parameters = part(2);
    const char* directory = part(3);

    PlatShellClearRecorded();
    const intptr_t result = reinterpret_cast<intptr_t>(
        ShellExecuteA(nullptr, operation, file, parameters, directory, SW_SHOWNORMAL));
    const bool allowed = (!operation || std::strcmp(operation, "open") == 0) &&
                         (!parameters || !*parameters) && (!directory || !*directory) && file &&
                         (StartsWith(file, "http://") || StartsWith(file, "https://"));
    const std::vector<std::string> opened = PlatShellRecorded();
    Check((result > 32) == allowed);
    Check(allowed ? (opened.size() == 1 && opened[0] == file) : opened.empty());
    return 0;
}
