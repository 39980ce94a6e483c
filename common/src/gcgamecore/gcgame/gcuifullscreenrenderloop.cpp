/*
 * Advances and draws one frame of a full-screen view, showing either a given dialog or the game's
 * viewports. Update runs input, game, network, interface and audio in turn, and Draw renders the
 * matching picture. The IsDone methods are separate conditions that report whether a particular
 * wait is over, without blocking.
 */
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"

#include "ccore/cfilesystem.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einput.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"

void gcFullscreen::Update(cTime dt, gcUIDialog* dialog) {
    // Only the clocks run scaled; everything else takes the real step.
    const cTime scaled = gcMap::ScaleFrameTime(dt);
    gcMap::AdvanceRealClock(scaled);
    eInput::Update(dt, true, true);
    // While the loader reads the game itself, its events are being read on the loader's thread.
    gcGame* game = gcGame::Get();
    if (game && !gcBackgroundLoader::IsGameJobRunning()) game->Update(dt);
    gcNetGame::Flush();
    gcNetGame::Update(dt);
    if (dialog) {
        const gcUILayer& ui = gcUILayer::GetGlobal();
        ui.UpdateDialog(dialog, dt);
        // A pausing dialog holds the game clock still, while the real clock above has already
        // advanced.
        if (!ui.DialogPausesGame(dialog)) gcMap::AdvanceGameClock(scaled);
    } else {
        gcViewport::UpdateAll(dt);
        gcMap::AdvanceGameClock(scaled);
    }
    eAudio::Update(dt, 0, nullptr, nullptr);
    cFileSystem::NotifyState(false);
}

// Only the dialog is drawn when there is one; the viewports are left out, just as Update leaves
// them out.
void gcFullscreen::Draw(gcUIDialog* dialog) {
    eVideoPlatform::BeginScene();
    eVideoPlatform::SetViewport(nullptr);
    eVideoPlatform::Clear(true, true, 0, 1.0f, nullptr);
    if (dialog)
        gcUILayer::GetGlobal().DrawDialog(dialog, 0);
    else
        gcViewport::DrawAll();
    eVideoPlatform::EndScene();
}

bool gcFileSystemErrorWait::IsDone() { return cFileSystem::GetStatus() == cFileSystem::STATUS_READY; }

bool gcStartScreenWait::IsDone() { return gcUILayer::GetGlobal().GetFocusedDialog() == nullptr; }

// A pausing dialog keeps the wait going whatever else holds. Without one, any of the three
// conditions ends it.
bool gcLobbyWait::IsDone() {
    if (gcUILayer::GetGlobal().GetPausingDialog()) return false;
    gcMap* map = gcMap::Get();
    return (map && map->HasStateFlag2()) || gcNetGame::IsServer() || gcNetGame::HasServerLoadedMap();
}

bool gcRegionLoadWait::IsDone() {
    // Find may give null, and no loader means that there is nothing to wait for.
    gcBackgroundLoader* loader = gcBackgroundLoader::Find();
    return !loader || !loader->IsRunning();
}
