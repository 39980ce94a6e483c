#pragma once
// What in the log of a program run as a child says that the run did not do what was timed: the
// benchmarks that run the game in a process of its own check its log with this, since the
// benchmark main's own watch sees only its own process.

#include <string>

// Empty when the run loaded the map (its name as the loader logs it) and ended with exit code 0
// without logging a warning, an error, an assertion, a failed load or a refusal of the device
// stand-in; else the reason, with the first such line.
inline std::string ChildLogProblem(const std::string& log, const std::string& map) {
    for (const char* bad : {"[Warning]", "[Error]", "Assert", "Failed to load", "[d3d9]"}) {
        const size_t at = log.find(bad);
        if (at == std::string::npos) continue;
        const size_t start = log.rfind('\n', at), end = log.find('\n', at);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return "the run logged: " + log.substr(from, end == std::string::npos ? end : end - from);
    }
    if (log.find("Loading Map: [" + map + "]") == std::string::npos) return "the run did not load " + map;
    if (log.find("Exit code 0") == std::string::npos) return "the run did not end with exit code 0";
    return "";
}
