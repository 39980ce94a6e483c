// The game's run: the outer loop over games, the run over maps, the loader's game jobs, the
// file-system and network callbacks and movie playback.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cnewobject.h"
#include "ccore/coption.h"
#include "ccore/cthread.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/emovie/emovie.h"
#include "eengine/erender/evideo.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwnetwork.h"

namespace {

constexpr int KEY_SKIP = 106;
constexpr int MOUSE_SKIP = 1;
constexpr int SKIP_KIND = 0;
constexpr int SKIP_ITEM = 40;

// The map GUID whose failed load was reported last: a retried map is reported once.
cGUID s_lastFailedMap;
bool s_bInFileSystemError = false;

// An integer option: absent keeps value, a present option without a value reads as empty, and
// anything that is no 32-bit integer is refused (GetOptionInt reports it).
bool ReadIntOption(const char* name, int emptyValue, int* value) {
    cFixedString text;
    if (!cCore::GetOption(name, &text)) return false;
    // A bare map option yields the 0 that StartFromCommandLine passes as emptyValue, and so picks
    // the first map of the list.
    if (text.GetLength() == 0) {
        *value = emptyValue;
        return true;
    }
    return cCore::GetOptionInt(name, INT_MIN, INT_MAX, value) == cCore::OPTION_SET;
}

// Takes exactly eight digits and stops at the first character that is none, so the end of a short
// text is not passed. Each digit moves the value up four bits: "1" then "f" gives 1, then 0x1f.
// The result is written only when all eight are good.
bool ParseHexWord(const char* text, uint32_t* word) {
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) return false;
        value = value << 4 | static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    *word = value;
    return true;
}

// A "%8X%8X" option: exactly sixteen hexadecimal digits, else it is ignored with a report.
bool ReadGuidOption(const char* name, cGUID* guid) {
    cFixedString text;
    if (!cCore::GetOption(name, &text)) return false;
    uint32_t first = 0, second = 0;
    // The length is tested first, because the second half is read at offset 8. The text
    // 0000000A0000000B gives the words 10 and 11. On a bad text the caller's GUID stays as it was.
    if (text.GetLength() != 16 || !ParseHexWord(text.c_str(), &first) ||
        !ParseHexWord(text.c_str() + 8, &second)) {
        cLogWarning("Option [%s]: [%s] is not sixteen hexadecimal digits; ignored", name, text.c_str());
        return false;
    }
    *guid = cGUID(first, second);
    return true;
}

void UpdateAudioIdle(int times, cTime dt) {
    for (int i = 0; i < times; ++i) eAudio::Update(dt, 0, nullptr, nullptr);
}

// The first open voice-over dialog of the game; null when none is open.
gcUIDialog* OpenVoiceOverDialog() {
    gcGame* game = gcGame::Get();
    if (!game) return nullptr;
    for (const gcGame::VoiceOverDialog& vo : game->m_aVoiceOverDialogs) {
        gcUIDialog* dialog = gcUILayer::GetGlobal().AsDialog(vo.hDialog.Get());
        if (dialog && gcUILayer::GetGlobal().IsDialogOpen(dialog)) return dialog;
    }
    return nullptr;
}

// The movie's frame callback: on the movie renderer's thread, under the frame lock.
void DrawMovieOverlay() {
    // The dialog is drawn before the cursor is updated, so the cursor comes last.
    if (gcUIDialog* dialog = OpenVoiceOverDialog()) gcUILayer::GetGlobal().DrawDialog(dialog, 0);
    gcViewport::UpdateCursor();
}

// Any one of three inputs counts: the local player's controller, the key or the mouse button.
bool SkipSeen() {
    return gcControllerInput::Sample(SKIP_KIND, SKIP_ITEM, gcGame::GetLocalPlayerId()) != 0.0f ||
           eInputKeyboard::GetKey(KEY_SKIP).IsPressed() || eInputMouse::GetButton(MOUSE_SKIP).IsPressed();
}

}  // namespace

// -- Games ----------------------------------------------------------------------------------------

cMemPool& gcGame::GetGamePool() {
    // The pool is built on first use and serves one game after another; Create gives it a new
    // region each time.
    static gcGamePool s_pool("Game");
    return s_pool;
}

gcGame* gcGame::Create() {
    const gcConfig* config = gcConfig::Get();
    cASSERTEXPR(config != NULL, "gcConfig::Get( ) != NULL", nullptr);
    if (!config) return nullptr;
    // The old game lies in the region that is replaced below, and the constructor asserts that no
    // other game exists, so it has to go first. If the region cannot be made, there is no game at
    // all afterwards.
    delete s_pGame;
    auto& pool = static_cast<gcGamePool&>(GetGamePool());
    if (!pool.CreateRegion(cHostBudget(static_cast<uint32_t>(config->m_nGamePoolSize)), nullptr))
        return nullptr;
    pool.GetAllocator()->Reset();
    return static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
}

// Each pass of the loop is one whole game: create, load, run, delete. A restart request makes
// another pass. The result is that of the last run, or false as soon as a game cannot be created
// or loaded.
bool gcGame::MainLoop() {
    gcViewport::CreateAll();
    bool ok = true;
    do {
        // Cleared before the game exists, so a request seen at the end of the loop was made during
        // this game.
        cCore::SetRestartRequested(false);
        gcGame* game = Create();
        if (!game) return false;
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        loader.LoadGame();
        if (loader.HasFailed()) {
            cLogError("Failed to load game!");
            delete game;
            return false;
        }
        ok = game->Run();
        delete game;
        // Noted while the request still stands, as the next pass clears it at once. The following
        // game can tell from this that it was started again.
        cCore::SetRestarted(cCore::IsRestartRequested());
    } while (cCore::IsRestartRequested());
    return ok;
}

bool gcGame::Reload() {
    delete s_pGame;
    // The configuration is read between the two games: the old one is gone, and the new one takes
    // its pool sizes from it.
    gcConfig::LoadOrCreate();
    gcGame* game = Create();
    return game && game->Load();
}

// -- A game's run ---------------------------------------------------------------------------------

bool gcGame::Run() {
    // The callbacks are static and find the game through s_pGame, so they have to be prepared for
    // there being none.
    cCore::SetFileSystemErrorCallback(&gcGame::HandleFileSystemError);
    nwNetwork::SetErrorCallback(&gcGame::OnNetworkError);
    nwNetwork::SetConnectionCallback(&gcGame::OnNetworkConnectionEstablished);
    // Fills the map request that the start screen test below compares, so it has to come first.
    StartFromCommandLine();
    gcPlatformUpdate();
    gcViewport::ResetAll();
    eInputMouse::SetCursorSprite(m_hCursorSprite);
    // Only a start on the first map raises the event and shows the start screen. Another map
    // chosen on the command line goes straight to the passes.
    if (m_request.mapGUID == m_firstMapGUID) {
        RaiseEvent(EVENT_GAMESTARTED);
        gcStartScreenWait wait;
        gcUIFullscreenRenderLoop<gcStartScreenWait> loop(&wait, nullptr);
        RunFrameLoop(&loop);
    }
    gcNetGame::ParseOptions();
    bool ok = true;
    // The static outlives a game. Without this a map that failed in the game before a restart
    // would not be reported in the next one.
    s_lastFailedMap = cGUID();
    // Each turn is one pass: a whole map, or a single idle step when no map is requested. The run
    // ends well when the message pump stops it, and with false when a pass fails.
    while (cCore::PumpMessages())
        if (!RunPass()) {
            ok = false;
            break;
        }
    gcNetGame::Stop();
    // The loader is finished here because MainLoop deletes the game right after this method
    // returns.
    gcBackgroundLoader::Get().Finish();
    cCore::SetFileSystemErrorCallback(nullptr);
    nwNetwork::SetErrorCallback(nullptr);
    return ok;
}

void gcGame::StartFromCommandLine() {
    cGUID map = m_firstMapGUID;
    // With connect alone n stays 0, which picks the first entry of the map list; that need not be
    // m_firstMapGUID.
    if (cCore::GetOption("map") || cCore::GetOption("connect")) {
        int n = 0;
        ReadIntOption("map", 0, &n);
        if (n >= 0 && n < m_maps.GetSize())
            map = m_maps[n];
        else
            cLogError("Cannot load map [%i] from command line, not part of game!", n);
    }
    // A start on another map passes the start screen by, so the newest stored profile is loaded
    // here instead.
    if (map != m_firstMapGUID) LoadNewestProfile();
    cGUID regions[2];
    // The options are named region0 and region1. One that is absent or malformed leaves its GUID
    // at the default.
    for (int i = 0; i < 2; ++i) {
        cFixedString name;
        name.Format("region%i", i);
        ReadGuidOption(name.c_str(), &regions[i]);
    }
    int group = -1, set = -1;
    ReadIntOption("regionSetGroup", -1, &group);
    ReadIntOption("regionSet", -1, &set);
    gcMap::SetCommandLineRegions(regions, group, set);
    // A region set wins over single regions. With regionSetGroup 1 and regionSet 2 the request
    // carries 1 and 2 and no region GUIDs; a negative set falls back to the two GUIDs with an
    // instance id made at random.
    if (set >= 0)
        SetNextMapAndRegionSet(map, cGUID(), group, set);
    else
        SetNextMapToLoad(map, cGUID(), regions, 0);
    // Only remembered here; StartCommandLineCinematic reads the option itself once it is called.
    if (cCore::GetOption("cinematic")) m_nGameFlags |= GF_COMMANDLINE_CINEMATIC;
}

void gcGame::LoadNewestProfile() {
    // Any result that is not above 0 is taken as player 0.
    SetLocalPlayerId(eInputJoystick::FindFirstConnected() > 0 ? eInputJoystick::FindFirstConnected() : 0);
    // The list has to be made before the count and the newest index are asked for below.
    m_settings.ListStoredProfiles();
    gcProfile* profile = m_settings.GetCurrentProfile();
    if (m_settings.GetNumStoredProfiles() > 0 && profile && m_settings.GetNewestStoredProfile() >= 0)
        profile->Load(m_settings.GetNewestStoredProfile());
}

bool gcGame::RunPass() {
    // Copied, because loading and running the map may change the request. The tests below are
    // about the map of this pass, not the next one.
    const cGUID next = m_request.mapGUID;
    // Without a request the pass still serves the network and resets the video frame, so the run
    // stays alive until a map is asked for.
    if (!next.IsValid()) {
        gcNetGame::Update(cTime::GetFrameStep());
        gcNetGame::Flush();
        eVideo::ResetFrame();
        return true;
    }
    gcMap* map = gcMap::Load(next, m_request.loadingScreenGUID, m_request.nInstanceId);
    if (!map) {
        ReportFailedMap(next);
        // A failed first map ends the run. After any other failure the loop goes on and takes
        // whatever the request then holds.
        return next != m_firstMapGUID;
    }
    // Load can hand back another map than the one asked for. Such a map is not run, but it is
    // destroyed like the others.
    if (map->GetGUID() == next) map->Run();
    gcMap::Destroy(map);
    return true;
}

void gcGame::ReportFailedMap(const cGUID& guid) {
    // Only the last failure is remembered: A, A is reported once, while A, B, A is reported three
    // times.
    if (guid == s_lastFailedMap) return;
    s_lastFailedMap = guid;
    char text[CGUID_TEXT_SIZE];
    const cObject* named = FindNamedMap(guid);
    cLogError("Failed to load map [%s]!", named ? named->GetName() : guid.Format(text));
}

// The map of the GUID when it is still the current one; otherwise the GUID names it.
const cObject* gcGame::FindNamedMap(const cGUID& guid) const {
    const gcMap* map = gcMap::Get();
    return map && map->GetGUID() == guid ? map : nullptr;
}

// -- Loader jobs ----------------------------------------------------------------------------------

gcMap* gcGame::LoadMap(const cGUID& guid, uint32_t flags) {
    if (!guid.IsValid()) return nullptr;
    gcMap* current = gcMap::Get();
    // A map that is already current is returned as it is, without loading its content again.
    if (current && current->GetGUID() == guid) return current;
    // The preset stays 0 unless the file lookup writes another; it chooses the pool sizes in
    // CreateMap.
    int preset = 0;
    gcMap::MapFileExists(guid, &preset);
    gcMap* map = CreateMap(guid, preset);
    if (map && !map->LoadMapContent(flags)) {
        // A map whose content failed is taken down at once, so no half-loaded map stays in the
        // pools.
        gcMap::Destroy(map);
        return nullptr;
    }
    return map;
}

gcMap* gcGame::CreateMap(const cGUID& guid, int preset) {
    // The current map lies in m_mapPool, so it must be gone before the pools get new regions
    // below. After a failure here there is no current map.
    gcMap::DeleteCurrent();
    const gcConfig* config = gcConfig::Get();
    if (!config) return nullptr;
    // The regions are made in turn and the first failure stops the chain. No map is then allocated
    // and the caller gets null.
    const bool made = m_mapAudioPool.CreateRegion(cHostBudget(config->GetMapAudioSize(preset)), nullptr) &&
                      m_mapVideoPool.CreateRegion(cHostBudget(config->GetMapVideoSize(preset)), nullptr) &&
                      m_mapPool.CreateRegion(cHostBudget(config->GetMapPoolSize(preset)), nullptr);
    // The map lies inside its own pool and is built in place, so the callers here take it down
    // through gcMap::Destroy rather than with a plain delete.
    void* memory = made ? m_mapPool.GetAllocator()->Alloc(sizeof(gcMap), 16, __FILE__, __LINE__) : nullptr;
    if (!memory) return nullptr;
    gcMap* map = new (memory) gcMap(this, preset);
    map->SetGUID(guid);
    return map;
}

gcLoadingScreen* gcGame::LoadLoadingScreen(const cGUID& guid) {
    if (!guid.IsValid()) return nullptr;
    gcLoadingScreen* current = gcLoadingScreen::Get();
    if (current && current->GetGUID() == guid) return current;
    // Deletes the previous screen and the streamed packages and resets the loading pools, from
    // which the new screen is allocated next. A screen that is already the right one has returned
    // above and is not disturbed.
    ReleaseStreaming();
    // A screen asked for under the game's own GUID is made without an owner; each other one
    // belongs to the game.
    cBase* owner = guid == GetGUID() ? nullptr : this;
    auto* screen = static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&m_loadingPool, owner));
    if (!screen) return nullptr;
    screen->SetGUID(guid);
    if (!screen->Load()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

bool gcGame::StartCommandLineCinematic() {
    if (!(m_nGameFlags & GF_COMMANDLINE_CINEMATIC)) return false;
    // The flag goes before the attempt, so the cinematic is tried once. The result says that the
    // option was there, not that something plays: a malformed GUID or no current map still gives
    // true.
    m_nGameFlags &= ~GF_COMMANDLINE_CINEMATIC;
    cGUID cinematic;
    if (ReadGuidOption("cinematic", &cinematic) && gcMap::Get()) gcStreamedCinematic::Play(cinematic);
    return true;
}

// -- Callbacks ------------------------------------------------------------------------------------

void gcGame::HandleFileSystemError(int status) {
    // Its loops pump; and once a quit or restart is asked for there is nothing left to hold.
    if (s_bInFileSystemError || cCore::IsQuitRequested() || cCore::IsRestartRequested()) return;
    s_bInFileSystemError = true;
    cLogWarning("gcGame: File system error [%d]", status);
    eAudio::PauseAll();
    eAudio::Update(cTime(0), 0, nullptr, nullptr);
    gcUIDialog* dialog =
        s_pGame ? gcUILayer::GetGlobal().AsDialog(s_pGame->m_ahDialogs[DIALOG_FILEERROR].Get()) : nullptr;
    // With a game and its file error dialog the wait runs as a frame loop around that dialog.
    // Without them only messages are pumped, which also covers an error that comes while no game
    // exists.
    if (dialog) {
        gcFileSystemErrorWait wait(dialog);
        RunFrameLoop(&wait);
    } else {
        eVideo::ResetFrame();
        // A read error stays for the run: only a quit or restart ends this wait.
        while (cFileSystem::GetStatus() != cFileSystem::STATUS_READY && cCore::PumpMessages())
            cThread::Yield();
    }
    eAudio::ResumeAll();
    // Cleared last, so an error reported while the audio resumes does not start a second wait.
    s_bInFileSystemError = false;
}

void gcGame::OnNetworkError() {
    if (s_pGame) s_pGame->RaiseEvent(EVENT_NETWORKERROR);
}

void gcGame::OnNetworkConnectionEstablished() {
    if (s_pGame) s_pGame->RaiseEvent(EVENT_NETWORKCONNECTIONESTABLISHED);
}

// -- Movies ---------------------------------------------------------------------------------------

namespace {
gcGame::MoviePlayer s_pMoviePlayer = nullptr;
}  // namespace

// The player set here replaces PlayMovieNow in PlayMovie; null brings the built-in playback back.
void gcGame::SetMoviePlayer(MoviePlayer player) { s_pMoviePlayer = player; }

bool gcGame::IsMovieName(const char* name) {
    if (!name || !name[0]) return false;
    size_t length = 0;
    for (const char* c = name; *c; ++c, ++length) {
        // Leaves only printable ASCII without path separators or a drive colon, so the name cannot
        // lead to another directory. The character at index 255 is refused, so 255 characters pass
        // and 256 do not.
        if (length >= 255 || *c < 0x20 || *c > 0x7E || *c == '/' || *c == '\\' || *c == ':') return false;
    }
    // Two dots in a row are refused anywhere in the name, so a..b fails as well.
    return !std::strstr(name, "..");
}

int gcGame::PlayMovie(const MovieRequest& request) {
    const char* asked = request.pName ? request.pName : "";
    if (!IsMovieName(asked)) {
        // Shown with what cannot be printed as "?", and cut at a line's length.
        char shown[256];
        size_t i = 0;
        for (; asked[i] && i + 1 < sizeof(shown); ++i)
            shown[i] = asked[i] >= 0x20 && asked[i] <= 0x7E ? asked[i] : '?';
        shown[i] = '\0';
        cLogWarning("PlayMovie: [%s] is not a movie name", shown);
        return MOVIE_NOTFOUND;
    }
    // The movie's loop runs the scripts of its cinematic, which may ask for another movie.
    static bool s_bPlaying = false;
    // A movie asked for from within another is refused, not queued, and the caller gets the same
    // result as for a name that was not found.
    if (s_bPlaying) {
        cLogWarning("PlayMovie: [%s] not played, a movie is playing", asked);
        return MOVIE_NOTFOUND;
    }
    s_bPlaying = true;
    const int result = s_pMoviePlayer ? s_pMoviePlayer(request) : PlayMovieNow(request);
    s_bPlaying = false;
    return result;
}

// Plays the movie to its end in a loop of its own. The game's audio is paused around it, and both
// ways out resume the audio and reset the input.
int gcGame::PlayMovieNow(const MovieRequest& request) {
    const cTime step = cTime::GetFrameStep();
    eAudio::PauseAll();
    UpdateAudioIdle(2, step);
    eInput::Update(cTime(0), true, true);
    const bool current = request.pCinematic == CURRENT_CINEMATIC;
    if (current && gcMap::Get()) {
        // The loader has to be done before UpdateLoading can take over what it loaded; GetCurrent
        // below then sees the package that this movie belongs to.
        gcBackgroundLoader::Get().WaitForFinish();
        gcStreamedCinematic::UpdateLoading(gcMap::Get());
    }
    // Covers work that UpdateLoading may have started, and is the only wait when the request names
    // a cinematic of its own.
    gcBackgroundLoader::Get().WaitForFinish();
    eMovie movie;
    const char* name = request.pName ? request.pName : "";
    if (!movie.Start(name)) {
        cLogWarning("PlayMovie: Playing [%s] not found", name);
        eInput::Reset();
        eAudio::ResumeAll();
        return MOVIE_NOTFOUND;
    }
    cLogInfo("PlayMovie: Playing [%s] %s", name, request.bSkippable ? "skippable" : "non-skippable");
    gcStreamedCinematic* package = current ? gcStreamedCinematic::GetCurrent() : nullptr;
    // CURRENT_CINEMATIC is a marker, not a cinematic to use. It is replaced by the one in the
    // current package, or by null when there is no package; any other pointer is taken as given.
    gcCinematic* cinematic = current ? (package ? &package->GetCinematic() : nullptr) : request.pCinematic;
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(
        cinematic, request.hInitiator.Get(), request.afSpawnValues[0], request.afSpawnValues[1] != 0.0f);
    eMovie::SetFrameCallback(&DrawMovieOverlay);
    // RunMovie takes the instance by reference and sets it to null once it has finished by itself,
    // so End below is called only on one that still runs.
    const bool skipped = RunMovie(movie, instance);
    // Removed before the instance ends and the movie stops, so the overlay is no longer registered
    // while both are taken down.
    eMovie::SetFrameCallback(nullptr);
    if (instance) instance->End(true);
    if (current && gcMap::Get()) gcStreamedCinematic::UpdateLoading(gcMap::Get());
    movie.Stop();
    eInput::Reset();
    eInput::Update(step, true, true);
    eAudio::ResumeAll();
    UpdateAudioIdle(2, step);
    return skipped ? MOVIE_SKIPPED : MOVIE_ENDED;
}

// Gives true only for a skip. The end of the movie and a message pump that stops both give false.
bool gcGame::RunMovie(eMovie& movie, gcCinematicInstance*& instance) {
    // Every movie may be skipped once it has shown a frame, whatever the request said.
    cTime elapsed, step;
    while (cCore::PumpMessages() && movie.Update(&step)) {
        // The overlay, drawn on the movie renderer's thread, reads the input and the dialogs that
        // this pass changes. The pump and the movie's update stay outside: deactivating the window
        // waits there for the renderer to stop.
        eMovie::FrameLock lock;
        eInput::Update(step, true, true);
        // The test uses the time before this step is added. With steps of 10 ticks the first pass
        // sees 0 and cannot skip, and the second sees 10 and can, so input held from before does
        // not cut the movie at once.
        if (elapsed.GetTicks() > 0 && SkipSeen()) return true;
        elapsed += step.GetTicks();
        // The voice-over dialog advances only while the cinematic runs. Once Update gives false
        // the pointer is dropped, here and in the caller, and the movie goes on without it.
        if (instance && instance->Update(step)) {
            if (gcUIDialog* dialog = OpenVoiceOverDialog()) gcUILayer::GetGlobal().UpdateDialog(dialog, step);
        } else {
            instance = nullptr;
        }
    }
    return false;
}
