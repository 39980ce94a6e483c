// The C runtime's start of a program on the stand-in. Kept out of the platform library so that
// test programs, which bring their own main, never link it.
#include <vector>

#include "dinput/dinputscript.h"
#include "win32/winentry.h"
#include "win32/winmodule.h"

int main(int argc, char** argv) {
    PlatQuitOnSignals();
    // A test run's input script is refused before anything starts.
    if (!PlatStartInputScript()) return 1;
    PlatProgramStartup();
    // WinMain keeps the command line by reference for the whole run.
    static std::vector<char> s_commandLine(PlatJoinCommandLine(argc, argv, nullptr, 0) + 1);
    PlatJoinCommandLine(argc, argv, s_commandLine.data(), s_commandLine.size());
    return WinMain(GetModuleHandleA(nullptr), nullptr, s_commandLine.data(), SW_SHOWDEFAULT);
}
