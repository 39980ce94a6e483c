#pragma once
// Opening a web address with the desktop's handler. The stand-in opens absolute http:// and
// https:// addresses only, handing the address to xdg-open as its one argument (no shell, no
// command string); anything else fails loudly.

#include <string>
#include <vector>

#include "win32/wintypes.h"

constexpr INT SW_SHOWNORMAL = 1;
// Results at or below 32 are errors.
constexpr intptr_t SE_ERR_NOASSOC = 31;
constexpr intptr_t SE_ERR_FNF = 2;

// Opens file (an http:// or https:// address) with operation null or "open", no parameters and
// no directory. A value above 32 on success, else an error code.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCmd);

// Test hooks. While recording (from the start when the environment has KG_TEST_RUN) a request that
// would start the opener is recorded instead, and no process starts. Returns the previous setting.
bool PlatShellSetRecording(bool on);
// The addresses recorded so far, oldest first.
std::vector<std::string> PlatShellRecorded();
void PlatShellClearRecorded();
