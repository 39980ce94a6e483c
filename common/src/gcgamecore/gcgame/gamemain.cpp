/*
 * Runs the program from start to end. GameMain packs the command line and the icon into one struct
 * and walks a table of start steps, the last of which is the game loop; the first step that gives
 * false ends the walk. A second table of stop steps then runs in full, whatever came of the first.
 */
#include "gcgamecore/gcgame/gamemain.h"

#include "ccore/ccore.h"
#include "ccore/clanguage.h"
#include "d3d9/d3d9plat.h"
#include "eengine/eaudio/eaudioplatform.h"
#include "eengine/einput/einput.h"
#include "eengine/emovie/emovieplatform.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/esave/ememcardplatform.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomvolumelink.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "nwnetwork/nwnetwork.h"
#include "win32/winwindow.h"

namespace {

struct cStartArgs {
    const char* pCommandLine;
    HICON hIcon;
};

struct cStep {
    const char* pName;
    bool (*pStart)(const cStartArgs& args);
};

struct cStopStep {
    const char* pName;
    void (*pStop)();
};

// Null means that no step is reported. It has to be set before GameMain for the trace to cover the
// first steps.
GameMainStepTrace s_pTrace = nullptr;

bool StartVideo(const cStartArgs& args) {
    if (!eVideoPlatform::Init(args.hIcon, cCore::WndProc)) return false;
    // The rooms' link pools live as long as the engine.
    eRoomGeomLink::InitPool();
    eRoomVolumeLink::InitPool();
    return true;
}

// Undoes StartVideo in reverse order. It also runs when StartVideo gave up before it made the
// pools.
void StopVideo() {
    eRoomVolumeLink::ReleasePool();
    eRoomGeomLink::ReleasePool();
    eVideoPlatform::Shutdown();
}

// In order; each runs only when every one before it succeeded. The game loop is the last.
const cStep START_STEPS[] = {
    {"cCore::Init", [](const cStartArgs& a) { return cCore::Init(a.pCommandLine); }},
    {"gcConfig::Load", [](const cStartArgs&) { return gcConfig::Load(); }},
    {"cLanguage::Init", [](const cStartArgs&) { return cLanguage::Init(); }},
    {"eVideoPlatform::Init", StartVideo},
    {"eMoviePlatform::InitCOM", [](const cStartArgs&) { return eMoviePlatform::InitCOM(); }},
    {"eAudioPlatform::Init", [](const cStartArgs&) { return eAudioPlatform::Init(cCore::GetWindow()); }},
    {"eInput::Init", [](const cStartArgs&) { return eInput::Init(); }},
    {"eMemCardPlatform::Init", [](const cStartArgs&) { return eMemCardPlatform::Init(); }},
    {"nwNetwork::Init", [](const cStartArgs&) { return nwNetwork::Init(); }},
    {"ePhysics::Create", [](const cStartArgs&) { return ePhysics::Create() != nullptr; }},
    {"gcGame::MainLoop", [](const cStartArgs&) { return gcGame::MainLoop(); }},
};

// Always all of them, in order: each accepts a module that never started.
const cStopStep STOP_STEPS[] = {
    {"ePhysics::Destroy", [] { ePhysics::Destroy(); }},
    {"nwNetwork::Shutdown", [] { nwNetwork::Shutdown(); }},
    {"eMoviePlatform::ShutdownCOM", [] { eMoviePlatform::ShutdownCOM(); }},
    {"eInput::Shutdown", [] { eInput::Shutdown(); }},
    {"eAudioPlatform::Shutdown", [] { eAudioPlatform::Shutdown(); }},
    {"eVideoPlatform::Shutdown", StopVideo},
    {"cLanguage::Shutdown", [] { cLanguage::Shutdown(); }},
    {"gcConfig::Unload", [] { gcConfig::Unload(); }},
    {"cCore::Shutdown", [] { cCore::Shutdown(); }},
    {"DestroyWindow", [] { DestroyWindow(cCore::GetWindow()); }},
};

void Trace(const char* name, bool start) {
    if (s_pTrace) s_pTrace(name, start);
}

bool StartUpAndRun(const cStartArgs& args) {
    for (const cStep& step : START_STEPS) {
        // Reported before the step runs, so after a failure the last start name in the trace is
        // the step that failed.
        Trace(step.pName, true);
        if (!step.pStart(args)) return false;
    }
    return true;
}

void ShutDown() {
    for (const cStopStep& step : STOP_STEPS) {
        Trace(step.pName, false);
        step.pStop();
    }
}

}  // namespace

void GameMainSetStepTrace(GameMainStepTrace trace) { s_pTrace = trace; }

bool GameMain(HINSTANCE, LPSTR commandLine, HICON icon) {
    // A failed start-up or a game that did not run is a failure to whoever started us.
    bool ok = StartUpAndRun(cStartArgs{commandLine, icon});
    // Not skipped after a failure: if cLanguage::Init fails, the video, audio and network stops
    // run all the same.
    ShutDown();
    // True needs both a game loop that returned true and no failed frame dump, which is asked
    // about only after the shutdown.
    return ok && !PlatD3D9FrameDumpFailed();
}
