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

#define CSIDL_COMMON_APPDATA 0x0023
#define SHGFP_TYPE_CURRENT 0u

// The folder of CSIDL_COMMON_APPDATA (the only one supported): $XDG_DATA_HOME, else ~/.local/share.
// path holds MAX_PATH characters. S_OK, or E_FAIL when there is no such folder or it does not fit;
// window and token must be null and flags SHGFP_TYPE_CURRENT.
HRESULT SHGetFolderPathA(HWND window, INT folder, HANDLE token, DWORD flags, LPSTR path);
// Joins directory and file into destination (MAX_PATH characters) with '/' and resolves the "."
// and ".." components lexically; a file that starts with a separator stands alone. destination, or
// null when either part is null or the result does not fit.
LPSTR PathCombineA(LPSTR destination, LPCSTR directory, LPCSTR file);

// Test hooks. While recording (from the start when the environment has KG_TEST_RUN) a request that
// would start the opener is recorded instead, and no process starts. Returns the previous setting.
bool PlatShellSetRecording(bool on);
// The addresses recorded so far, oldest first.
std::vector<std::string> PlatShellRecorded();
void PlatShellClearRecorded();
