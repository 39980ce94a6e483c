/*
 * Keeps a last error code for each thread and reports unsupported calls on the debug output.
 */
#include "win32/winerror.h"

#include <string>

#include "win32/windebug.h"

namespace {
thread_local DWORD t_nLastError = 0;
}

DWORD GetLastError() { return t_nLastError; }

void SetLastError(DWORD code) { t_nLastError = code; }

void PlatUnsupported(const char* function, const char* what) {
    std::string line = "[platform] ";
    line += function;
    line += ": not supported: ";
    line += what;
    line += "\n";
    OutputDebugStringA(line.c_str());
    // Set last, so that nothing the output does can replace the code.
    SetLastError(ERROR_NOT_SUPPORTED);
}
