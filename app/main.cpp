// The program's entry: the stand-in's C runtime builds the command line and calls WinMain.
#include "gcgamecore/gamemain.h"
#include "win32/winentry.h"
#include "win32/winwindow.h"

namespace {
constexpr int IDI_MAIN_ICON = 101;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    // The shutdown always runs; a failed start-up is still a failure to whoever started the program.
    return GameMain(instance, commandLine, icon) ? 0 : 1;
}
