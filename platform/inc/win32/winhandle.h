#pragma once
// Kernel-object handles: events, threads and files share one handle space.

#include "win32/wintypes.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Releases the handle; the object lives on while a wait or an in-flight read still holds it.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open; TRUE for a pseudo handle.
BOOL CloseHandle(HANDLE handle);
