#pragma once
// Debugger output and breaks.

#include "win32/wintypes.h"

// Writes the text to standard error, or to the installed sink.
void OutputDebugStringA(LPCSTR text);
// True when a tracer (a debugger) was attached to the process when first asked; the answer is kept.
BOOL IsDebuggerPresent();
// Stops in the debugger when one is attached; otherwise does nothing, so a test run never stops.
void DebugBreak();

// Test hook: receives every OutputDebugStringA text instead of standard error
// (null restores standard error). Returns the previous sink.
using PlatDebugSink = void (*)(const char* text);
PlatDebugSink PlatSetDebugOutputSink(PlatDebugSink sink);
