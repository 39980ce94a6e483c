#pragma once
// The program's start-up table: one list per module, in module order. The C runtime runs it on the
// starting thread before WinMain (PlatProgramStartup).

struct cStartupList;

// The module lists in the order they run; count is their number.
const cStartupList* GetProgramStartup(int& count);
