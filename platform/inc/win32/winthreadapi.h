#pragma once
// Starting threads, their priorities (recorded, not applied) and their exit codes.

#include "win32/winhandle.h"

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u

#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// The C library's thread starter: runs start(argument) on a new thread with the stack size
// (0 for the default; rounded up to whole pages and to the system's minimum), suspended when
// initFlags holds CREATE_SUSPENDED. Returns the thread's waitable handle, 0 on failure. The
// thread ends with the routine's result as its exit code. Security attributes are not supported.
uintptr_t _beginthreadex(void* security, UINT stackSize, UINT (*start)(void*), void* argument, UINT initFlags,
                         UINT* threadId);
// Lowers the suspend count and lets the thread run when it reaches 0; returns the previous count,
// or 0xFFFFFFFF for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);
// The pseudo handle of the calling thread (need not be closed).
HANDLE GetCurrentThread();
// Records the priority; only THREAD_PRIORITY_BELOW_NORMAL, _NORMAL and _ABOVE_NORMAL are accepted.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The recorded priority (THREAD_PRIORITY_NORMAL until set); THREAD_PRIORITY_ERROR_RETURN on failure.
int GetThreadPriority(HANDLE thread);
// The routine's result once the thread has ended, STILL_ACTIVE before.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
