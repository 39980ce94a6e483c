#pragma once
// The program's entry as the C runtime starts it: main runs the program's start-up, joins the
// arguments into the narrow command line and calls WinMain; the program defines both.

#include <cstddef>

#include "win32/wintypes.h"

#define SW_SHOWDEFAULT 10

// Defined by the program: its static initialisation, which main runs on the starting thread before
// WinMain, after the C++ runtime's own initialisers.
void PlatProgramStartup();
// Defined by the program; its result is the process exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand);

// The command line WinMain receives for the arguments after the program name: the arguments joined
// by one blank, an empty argument or one holding a blank, a tab or a quote written in quotes so that
// the C runtime's parser reads the same arguments back. Writes at most size - 1 characters and a
// terminator (nothing for size 0) and returns the whole line's length, as snprintf does.
size_t PlatJoinCommandLine(int argc, const char* const* argv, char* line, size_t size);
// SIGINT and SIGTERM become a quit message, as closing the program's window does: the next
// PeekMessageA of any thread's queue returns WM_QUIT with code 0. main installs it before WinMain.
void PlatQuitOnSignals();
