#include "gcgamecore/gamemain.h"

#include <cstdlib>

#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "d3d9/d3d9plat.h"
#include "eengine/evideo_pc.h"
#include "win32/winwindow.h"

namespace {

constexpr uint32_t PLACEHOLDER_CLEAR_COLOR = 0xFF203860u;

bool StartUp(const char* commandLine, HICON icon) {
    // TODO(game and maps): the game configuration and the language come between the core and video,
    // and COM, audio, input, save storage, the network and physics after video, each only when all
    // before it succeeded.
    if (!cCore::Init(commandLine)) return false;
    return eVideoPlatform::Init(icon, cCore::WndProc);
}

void ShutDown() {
    // TODO(game and maps): physics, network, COM, input and audio shut down here first, and the
    // language and the game configuration after video, in that order.
    eVideoPlatform::Shutdown();
    cCore::Shutdown();
}

// TODO(game and maps): gcGame::MainLoop replaces this placeholder: cleared frames at the present's
// cadence until the window closes or the "frames" option's count is reached.
void PlaceholderLoop() {
    cFixedString value;
    if (cCore::GetOption("framedump", &value) && value.GetLength() > 0) PlatD3D9SetFrameDump(value.c_str());
    long frames = cCore::GetOption("frames", &value) ? std::strtol(value.c_str(), nullptr, 10) : -1;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        if (!cCore::PumpMessages()) break;
        eVideoPlatform::BeginScene();
        eVideoPlatform::Clear(true, true, PLACEHOLDER_CLEAR_COLOR, 1.0f, nullptr);
        eVideoPlatform::EndScene();
        eVideoPlatform::Present();
    }
}

}  // namespace

bool GameMain(HINSTANCE, LPSTR commandLine, HICON icon) {
    bool started = StartUp(commandLine, icon);
    if (started) PlaceholderLoop();
    ShutDown();
    DestroyWindow(cCore::GetWindow());
    return started;
}
