// The program's entry: the stand-in's C runtime builds the command line and calls WinMain.
#include "ccore/clog.h"
#include "ccore/coption.h"
#include "gcgamecore/gcgame/gamemain.h"
#include "programoptions.h"
#include "win32/winentry.h"
#include "win32/winwindow.h"

namespace {
constexpr int IDI_MAIN_ICON = 101;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    if (cCore::IsHelpRequested(commandLine)) {
        PrintProgramHelp();
        return 0;
    }
    int count = 0;
    const cCore::cOptionInfo* options = GetProgramOptions(count);
    cCore::WarnUnknownOptions(commandLine, options, count);
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    // The shutdown always runs; a failed start-up or run is still a failure to whoever started us.
    const int code = GameMain(instance, commandLine, icon) ? 0 : 1;
    cLogInfo("Exit code %d", code);
    return code;
}
