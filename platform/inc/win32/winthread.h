#pragma once
// Thread identity.

#include "win32/wintypes.h"

// The calling thread's system id; unique among live threads, never 0.
DWORD GetCurrentThreadId();
