#pragma once
// The calling thread's last-error value and the codes the stand-in sets.

#include "win32/wintypes.h"

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_ALREADY_EXISTS 183u

// COM results: 32-bit HRESULTs.
#define S_OK 0
#define S_FALSE 1
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)

// Per thread; starts at 0.
DWORD GetLastError();
void SetLastError(DWORD code);

// Logs "function: text" through the debug output and sets ERROR_NOT_SUPPORTED:
// what the stand-in does with an argument, flag or mode it does not implement.
void PlatUnsupported(const char* function, const char* what);
