#pragma once
// Every benchmark program's start-up (benchmain.cpp) watches the debugger output and the assertion
// hook: a benchmark that logs a warning, an error, an assertion or a platform refusal while it runs
// is reported as failed (its figures timed work that was refused or went wrong), and the program
// exits with 1.

#include <cstdint>

// A log output for benchmarks that silence their chatter: info and raw lines are dropped, warnings
// and errors still reach the debugger output, so the start-up counts them.
void BenchQuietLog(uint32_t userValue, int level, const char* text);
