#pragma once
// The program's own module.

#include "win32/wintypes.h"

#define ERROR_INSUFFICIENT_BUFFER 122u

// The handle of the program's module for a null name; other modules are not supported.
HMODULE GetModuleHandleA(LPCSTR moduleName);
// The full path of the program's file ('/' separators) for a null or own module handle. Returns the
// length; when the buffer is too small the path is cut to size - 1, terminated, and size is returned
// with ERROR_INSUFFICIENT_BUFFER. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// Test hook: GetModuleFileNameA answers this path (null or empty: the program's file again). In a
// test run (KG_TEST_RUN set) the variable KG_MODULE_PATH gives the path when no hook set one.
void PlatSetModuleFileName(LPCSTR path);
