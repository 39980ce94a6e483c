#pragma once
// Events and waits. Events, threads (signalled once they end) can be waited for.

#include "win32/winhandle.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64u

// An unnamed event, manual- or auto-reset, in the initial state; NULL when it cannot be made.
// Security attributes and names are not supported.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
// Signals the event: a manual-reset event stays signalled, an auto-reset one releases one waiter.
BOOL SetEvent(HANDLE event);
// Clears the event.
BOOL ResetEvent(HANDLE event);

// Waits for one object; WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits until any of the objects is signalled and returns WAIT_OBJECT_0 + the lowest such index;
// an auto-reset event is cleared by the wait it satisfies. Waiting for all is not supported.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Test hook: the next wait begun on any thread fails at once with WAIT_FAILED.
void PlatFailNextWait();
// Test hook: the first wait of the next thread started with _beginthreadex fails with WAIT_FAILED.
void PlatFailFirstWaitOfNextThread();
// Test hook: the next CreateEventA on any thread fails and returns NULL.
void PlatFailNextCreateEvent();
