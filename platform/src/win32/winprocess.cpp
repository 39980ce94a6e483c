/*
 * Names the current process by the pseudo handle -1 and ends it at once. _exit runs no static
 * destructors or atexit handlers, so stderr is flushed beforehand.
 */
#include "win32/winprocess.h"

#include <unistd.h>

#include <cstdio>

#include "win32/winerror.h"

namespace {
HANDLE const CURRENT_PROCESS = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

HANDLE GetCurrentProcess() { return CURRENT_PROCESS; }

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    if (process != CURRENT_PROCESS) {
        PlatUnsupported("TerminateProcess", "a process other than the current one");
        return FALSE;
    }
    std::fflush(stderr);
    _exit(static_cast<int>(exitCode));
}
