#include "gcgamecore/gamemain.h"

#include "ccore/ccore.h"
#include "win32/winwindow.h"

namespace {

bool StartUp(const char* commandLine) {
    // TODO(game and maps): the game configuration, the language, video and the main window (given the
    // instance, the icon and cCore::WndProc), COM, audio, input, save storage, the network and physics
    // follow here in that order, each only when all before it succeeded.
    return cCore::Init(commandLine);
}

void ShutDown() {
    // TODO(game and maps): physics, network, COM, input, audio, video, language and the game
    // configuration shut down here first, in that order.
    cCore::Shutdown();
}

}  // namespace

bool GameMain(HINSTANCE, LPSTR commandLine, HICON) {
    bool started = StartUp(commandLine);
    // TODO(game and maps): gcGame::MainLoop runs here when every step started.
    ShutDown();
    DestroyWindow(cCore::GetWindow());
    return started;
}
