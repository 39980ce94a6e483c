#pragma once
// The current process.

#include "win32/wintypes.h"

// The pseudo handle of the calling process.
HANDLE GetCurrentProcess();
// Ends the current process at once with the exit code: no destructors, no exit handlers.
// Other processes are not supported.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
