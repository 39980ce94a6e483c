#pragma once
// The game's main function: start-up in order, the game loop, then the whole shutdown.

#include "win32/wintypes.h"

// Runs each start-up step only when all before it succeeded, the game loop when all did, and always
// the whole shutdown, destroying the main window last. True when start-up and the run both succeeded
// (and a frame dump that was asked for could be written).
bool GameMain(HINSTANCE instance, LPSTR commandLine, HICON icon);

// Test hook: told each step's name as it starts (start true) and as it stops; null switches it off.
using GameMainStepTrace = void (*)(const char* step, bool start);
void GameMainSetStepTrace(GameMainStepTrace trace);
