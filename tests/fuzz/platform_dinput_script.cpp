// Fuzz target: the input script parser over hostile text. A refusal names a line the text has and
// leaves no steps; an accepted script's steps come in tick order, and each step's own line parses
// alone to the same step.
// Runs in CI: 20000

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dinput/dinputscript.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Same(const PlatInputStep& a, const PlatInputStep& b) {
    return a.nTick == b.nTick && a.action == b.action && a.target == b.target && a.nIndex == b.nIndex &&
           a.fX == b.fX && a.fY == b.fY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PlatInputStep> steps;
    std::string error;
    if (!PlatParseInputScript(text, "fuzz", &steps, &error)) {
        const std::string prefix = "Input script \"fuzz\" line ";
        Check(steps.empty() && error.compare(0, prefix.size(), prefix) == 0);
        const long line = std::strtol(error.c_str() + prefix.size(), nullptr, 10);
        long lines = 1;
        for (char c : text) lines += c == '\n';
        Check(line >= 1 && line <= lines);
        return 0;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        Check(i == 0 || steps[i - 1].nTick <= steps[i].nTick);
        std::vector<PlatInputStep> alone;
        Check(PlatParseInputScript(steps[i].text, "fuzz", &alone, &error) && alone.size() == 1);
        Check(Same(alone[0], steps[i]));
    }
    return 0;
}
