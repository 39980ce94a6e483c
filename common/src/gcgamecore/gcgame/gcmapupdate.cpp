// The map's frame: the fixed order in which one update drives every system of the game, pausing,
// the streamed-cinematic skip and the draw of the viewports.
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/cthread.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/ebase/eviewport.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/euser.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "mmath/mmatrix4.h"

namespace {

// The bins the map's draw list takes.
constexpr uint32_t DRAW_BINS = 129;
// The audio groups a pause holds.
constexpr int PAUSED_GROUPS[] = {1, 3};
// The combined Escape, Return, Enter and Space key, and the controller input that skips.
constexpr int KEY_SKIP = 105;
constexpr int SKIP_KIND = 0;
constexpr int SKIP_ITEM = 33;

// The playing instance of the package may be skipped now: its cinematic is skippable and its time
// has begun.
bool CanSkip(gcStreamedCinematic* current) {
    const gcCinematicInstance* instance = current->GetCurrentInstance();
    return instance && current->GetCinematic().m_bSkippable && instance->GetTime().GetTicks() >= 0;
}

bool SkipRequested() {
    return gcControllerInput::Sample(SKIP_KIND, SKIP_ITEM, gcGame::GetLocalPlayerId()) != 0.0f ||
           eInputKeyboard::GetKey(KEY_SKIP).IsPressed();
}

}  // namespace

// -- Update ---------------------------------------------------------------------------------------

bool gcMap::Update(cTime dt) {
    static cProfileGroup s_update("Update");
    static cProfileGroup s_input("Input_Game_Net");
    static cProfileGroup s_viewport("Viewport");
    static cProfileGroup s_cleanup("EntityCleanup");
    static cProfileGroup s_replication("NetworkReplication");
    static cProfileGroup s_audio("Audio");
    static cProfileGroup s_user("User");
    {
        cProfileScope update(&s_update);
        {
            cProfileScope scope(&s_input);
            gcEntityLayer::Get()->DispatchPostedMessages();
            eInput::Update(dt, true, !IsStreamedCinematicActive());
            if (m_pGame) m_pGame->Update(dt);
            gcNetGame::Update(dt);
        }
        UpdateRegionLoad();
        FinishRegionLoad(false, true);
        UpdateObjectLoad();
        gcStreamedCinematic::UpdateLoading(this);
        UpdatePause();
        const bool paused = IsPaused() || IsFreeCameraHolding();
        const cTime st = ScaleFrameTime(dt);
        AdvanceRealClock(st);
        if (!paused) UpdateWorld(st);
        gcStreamedCinematic::UpdateReadout();
        {
            cProfileScope scope(&s_viewport);
            gcViewport::UpdateAll(dt);
        }
        {
            cProfileScope scope(&s_cleanup);
            gcEntityLayer::Get()->CompactActiveList();
        }
        {
            cProfileScope scope(&s_replication);
            if (gcNetGame::IsLockStep())
                gcNetGame::Flush();
            else if (m_pGame)
                m_pGame->UpdateNetworkReplication(false);
        }
        {
            cProfileScope scope(&s_audio);
            mMatrix4 listeners[gcViewport::MAX_VIEWPORTS];
            const int count = gcViewport::CollectCameraMatrices(listeners);
            eAudio::Update(dt, count, listeners, &m_world);
        }
        {
            cProfileScope scope(&s_user);
            eUser::Update();
        }
        UpdatePause();
    }
    cFileSystem::NotifyState(false);
    // An end request waits for the first update that finds the map running.
    return !IsEndRequested() || IsPaused();
}

// The steps that stand still while the map is paused; they take the scaled time.
void gcMap::UpdateWorld(cTime st) {
    static cProfileGroup s_weather("Weather");
    static cProfileGroup s_decals("Decals");
    static cProfileGroup s_timers("Timers");
    static cProfileGroup s_cinematics("Cinematics");
    static cProfileGroup s_entities("Entities");
    static cProfileGroup s_players("Players");
    AdvanceGameClock(st);
    if (gcGameSettings* settings = gcGame::GetSettings()) settings->ProcessRequests();
    {
        cProfileScope scope(&s_weather);
        if (m_pWeatherSystem) m_pWeatherSystem->Update(st);
    }
    {
        cProfileScope scope(&s_decals);
        if (m_pDecalSystem) m_pDecalSystem->Update(st);
    }
    {
        cProfileScope scope(&s_timers);
        gcTimer::UpdateActive(st);
    }
    {
        cProfileScope scope(&s_cinematics);
        gcCinematicInstance::UpdateAll(st);
    }
    {
        cProfileScope scope(&s_entities);
        gcEntityLayer::Get()->UpdateAll(st);
    }
    {
        cProfileScope scope(&s_players);
        gcPlayer::UpdateAll(st);
    }
}

// The debug free camera of viewport 0 holds the world unless its controls ask it to step.
bool gcMap::IsFreeCameraHolding() const {
#if defined(KG_FINAL)
    return false;
#else
    gcViewport* viewport = gcViewport::Get(0);
    if (!viewport || !viewport->GetCamera()->IsDebugCameraActive()) return false;
    return !(gcControllerInput::Sample(1, 12, -1) > 0.0f ||
             gcControllerInput::Sample(0, 13, -1) > 0.0f);
#endif
}

void gcMap::UpdatePause() {
    gcUIDialog* dialog = gcUILayer::GetGlobal().GetPausingDialog();
    if (!dialog) dialog = gcViewport::GetPausingDialog();
    if (IsPaused() && !dialog) {
        SetMapFlags(MF_PAUSED, false);
        for (int group : PAUSED_GROUPS) eAudio::ResumeGroup(group, cTime());
        eInputJoystick::SetRumbleOn(true);
    } else if (!IsPaused() && dialog) {
        SetMapFlags(MF_PAUSED, true);
        for (int group : PAUSED_GROUPS) eAudio::PauseGroup(group, cTime());
        eInput::Update(cTime(), false, true);
        eInputJoystick::SetRumbleOn(false);
    }
}

// -- Cinematic skip -------------------------------------------------------------------------------

void gcMap::CheckCinematicSkip() { SkipStreamedCinematic(); }

void gcMap::SkipStreamedCinematic() {
    if (IsPaused() || IsEndRequested() || !IsStreamedCinematicActive()) return;
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    if (!current || !SkipRequested() || !CanSkip(current)) return;
    const float volume = eAudio::GetMasterVolume();
    eAudio::SetMasterVolume(0.0f);
    eInputJoystick::SetRumbleOn(false);
    int64_t last = gcFrameLoop::ReadCounter();
    const int64_t interval = cCore::SecondsToTicks(1.0);
    gcUILayer& ui = gcUILayer::GetGlobal();
    gcUIDialog* dialog =
        m_pGame ? ui.AsDialog(m_pGame->m_ahDialogs[gcGame::DIALOG_CINEMATICSKIP].Get()) : nullptr;
    ui.BeginBlockingScreen(dialog);
    while (IsStreamedCinematicActive() && cCore::PumpMessages() && Update(cTime::GetFrameStep()) &&
           !IsPaused()) {
        const int64_t now = gcFrameLoop::ReadCounter();
        if (now - last >= interval) {
            ui.RedrawBlockingScreen();
            last = now;
        }
        cThread::Yield();
    }
    WaitForLoads();
    eAudio::SetMasterVolume(volume);
    eInputJoystick::SetRumbleOn(true);
    // The first frame drawn after the skip is a fresh one.
    SetMapFlags(MF_SKIPDRAW, true);
    ui.EndBlockingScreen();
}

// -- Draw -----------------------------------------------------------------------------------------

void gcMap::Draw() {
    if (HasMapFlags(MF_SKIPDRAW)) {
        SetMapFlags(MF_SKIPDRAW, false);
        return;
    }
    eViewport screen;
    eVideoPlatform::GetScreenSize(&screen.nWidth, &screen.nHeight);
    eVideo::SetCurrentViewport(screen);
    int viewports[gcViewport::MAX_VIEWPORTS];
    int count = 0;
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i) {
        const gcViewport* viewport = gcViewport::Get(i);
        if (viewport && viewport->IsActive() && viewport->IsWorldVisible()) viewports[count++] = i;
    }
    // A list takes at most MAX_CAMERAS cameras: a further active view gets a list of its own, drawn
    // over the first without a second clear.
    const int first = count < eCameraBins::MAX_CAMERAS ? count : eCameraBins::MAX_CAMERAS;
    DrawViewportList(viewports, first, true, count == first);
    if (count > first) DrawViewportList(viewports + first, count - first, false, true);
}

// One draw list over the viewports; the first opens and clears the scene, the last draws the
// interface layers and closes it. Each list lives in its own call's frame.
void gcMap::DrawViewportList(const int* viewports, int count, bool first, bool last) {
    static cProfileGroup s_cull("Cull_Viewports");
    static cProfileGroup s_draw("Draw");
    eCameraBins bins(DRAW_BINS, &m_world);
    {
        cProfileScope scope(&s_cull);
        for (int i = 0; i < count; ++i) {
            eCamera& view = gcViewport::Get(viewports[i])->GetCamera()->GetView();
            bins.AddCamera(&view, viewports[i]);
            m_world.Cull(&view, &view.GetWorldFrustum(), view.GetCameraToWorld().m_pos, &bins, 0, nullptr,
                         1.0f);
        }
    }
    cProfileScope scope(&s_draw);
    if (first) {
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, 0, 1.0f, nullptr);
        gcViewport::PrepareRenderTargetView();
    }
    eCameraBinsDraw::Draw(bins, true);
    eVideoPlatform::SetFog(nullptr);
    if (last) {
        gcViewport::DrawAll();
        eVideoPlatform::EndScene();
    }
}
