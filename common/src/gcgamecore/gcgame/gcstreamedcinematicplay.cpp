// The request path of streamed cinematics: play requests and their queue, the loader's job, the
// start, the end and deletion, cancelling, and the readout.
#include <cstdarg>
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cprofiler.h"
#include "eengine/einput/einputjoystick.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

constexpr int CINEMATIC_CHANNEL = 2;
constexpr int NAME_SIZE = 128;
// The loads that hold a streamed cinematic's load back.
constexpr uint32_t BLOCKING_LOADS =
    gcMap::MF_REGIONLOADING | gcMap::MF_BATCHLOADING | gcMap::MF_DELETEREQUESTED | gcMap::MF_DELETING;

// A finished text on the report channel.
void Report(const char* format, ...) cLOG_FORMAT(1, 2);
// Text beyond 255 characters is cut off; vsnprintf still terminates it.
void Report(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cREPORT(text);
}

// Carries a config's name through one call. The buffer belongs to the temporary, so text is valid
// only until the end of the full expression that creates it: pass it straight on and do not keep
// the pointer. A null config gives an empty name.
struct ConfigName {
    explicit ConfigName(const gcStreamedCinematicConfig* config) {
        if (config)
            config->GetName(text, NAME_SIZE);
        else
            text[0] = '\0';
    }
    char text[NAME_SIZE];
};

const char* FullscreenWord(const gcStreamedCinematicConfig* config) {
    return config->m_bFullscreen ? "Fullscreen" : "Non Fullscreen";
}

const char* BufferingWord(const gcStreamedCinematicConfig* config) {
    return config->m_bDoubleBuffered ? "Double Buffered" : "Single Buffered";
}

float FullscreenParam(const gcStreamedCinematicConfig* config) { return config->m_bFullscreen ? 1.0f : 0.0f; }

// The full-screen parameter, 1 or 0, goes to the script frame and the initiator into the event's
// parameters. Without a game the result is 0, which PlayChecks would read as a refusal, so it
// tests for the game beforehand.
float RaiseGameEvent(int event, const gcStreamedCinematicConfig* config) {
    gcGame* game = gcGame::Get();
    if (!game) return 0.0f;
    gcEventParams params(config->m_hInitiator.Get());
    gcScriptFrame frame(FullscreenParam(config));
    return game->GetEvent(event).Raise(params, frame);
}

bool IsRestoring() {
    const gcGameSettings* settings = gcGame::GetSettings();
    return settings && settings->IsRestoring();
}

// The queue holds a single GUID, and an invalid one means empty. MF_CINEMATIC_200000 goes with a
// queued full-screen request, so both are reset together.
void EmptyQueue(gcMap* map) {
    map->m_queuedStreamedCinematic = cGUID();
    map->SetMapFlags(gcMap::MF_CINEMATIC_200000, false);
}

}  // namespace

// -- Queries --------------------------------------------------------------------------------------

bool gcStreamedCinematic::IsPlaying() {
    const gcMap* map = gcMap::Get();
    return map && map->IsStreamedCinematicActive();
}

// Both flags must stand: SetToLoad raises MF_CINEMATIC_4000 for a full-screen request, and
// StartJob adds MF_CINEMATIC_2000 once the load is issued. One alone gives false.
bool gcStreamedCinematic::IsPlayingFullscreen() {
    const gcMap* map = gcMap::Get();
    const uint32_t both = gcMap::MF_CINEMATIC_4000 | gcMap::MF_CINEMATIC_2000;
    return map && (map->m_nStateFlags & both) == both;
}

bool gcStreamedCinematic::HoldsPlayers() {
    const gcMap* map = gcMap::Get();
    const uint32_t both = gcMap::MF_CINEMATIC_4000 | gcMap::MF_CINEMATIC_8000;
    return map && (map->m_nStateFlags & both) == both;
}

// The config is reached through the region that owns the cinematic, so the result is null once no
// region claims the GUID. Callers that keep a GUID over several frames must expect that.
gcStreamedCinematicConfig* gcStreamedCinematic::FindConfig(const cGUID& guid) {
    gcRegionBase* owner = guid.IsValid() ? gcRegionBase::FindOwnerOfStreamedCinematic(guid) : nullptr;
    return owner ? owner->FindStreamedCinematicConfig(guid) : nullptr;
}

// Tells whether a cinematic of the same full-screen kind is to follow the present one. SetToLoad
// raises MF_CINEMATIC_400 and UpdateQueue does not raise it for a follower, so a standing flag
// means a fresh request. A config already set to load counts before the queued one.
bool gcStreamedCinematic::IsFollowerPending(const gcMap* map) {
    if (!map || map->HasMapFlags(gcMap::MF_CINEMATIC_400)) return false;
    const gcStreamedCinematicConfig* next = map->m_pStreamedCinematicToLoad;
    if (!next) next = FindConfig(map->m_queuedStreamedCinematic);
    return next && next->m_bFullscreen == map->HasMapFlags(gcMap::MF_CINEMATIC_4000);
}

// -- Play request ---------------------------------------------------------------------------------

void gcStreamedCinematic::Play(const cGUID& guid) { Play(gcMap::Get(), guid); }

// The lookup and the scripts' say; a refused request leaves what plays alone.
bool gcStreamedCinematic::PlayChecks(gcMap* map, const cGUID& guid, gcStreamedCinematicConfig*& config) {
    // A request that repeats what is queued, current or set to load is dropped without a report,
    // so calling Play again with the same GUID is harmless to the state.
    if (!guid.IsValid() || guid == map->m_queuedStreamedCinematic || IsNamed(GetCurrent(), guid))
        return false;
    if (map->m_pStreamedCinematicToLoad && map->m_pStreamedCinematicToLoad->m_cinematic == guid) return false;
    config = FindConfig(guid);
    if (!config) {
        Report("Cannot play streamed cinematic, not part of loaded map or regions.");
        return false;
    }
    const gcGame* game = gcGame::Get();
    // An event without content counts as consent. Otherwise only a result of exactly 0 refuses the
    // request.
    if (game && !game->GetEvent(gcGame::EVENT_STREAMEDCINEMATICCANPLAY).IsEmpty() &&
        RaiseGameEvent(gcGame::EVENT_STREAMEDCINEMATICCANPLAY, config) == 0.0f) {
        cLogWarning("Playcinematic: [%s] will not play, CanPlay event returned false",
                    ConfigName(config).text);
        return false;
    }
    return true;
}

// A queued full-screen request keeps its place; any other queued request gives way.
void gcStreamedCinematic::CheckQueue(gcMap* map, gcStreamedCinematicConfig* config, bool& drop) {
    drop = false;
    if (!map->m_queuedStreamedCinematic.IsValid()) return;
    const gcStreamedCinematicConfig* queued = FindConfig(map->m_queuedStreamedCinematic);
    if (queued && queued->m_bFullscreen) {
        Report("Playcinematic: [%s] will be ignored. Fullscreen cinematic already queued [%s]",
               ConfigName(config).text, ConfigName(queued).text);
        drop = true;
        return;
    }
    if (queued)
        Report("PlayCinematic: [%s] will override previously queued cinematic [%s].", ConfigName(config).text,
               ConfigName(queued).text);
    else
        Report("Queued cinematic was unloaded.");
    EmptyQueue(map);
}

// Example: while a cinematic that cannot be cancelled plays, a request for B is queued. A later
// request for C is dropped if B is full-screen; if not, C takes B's place in the queue.
void gcStreamedCinematic::Play(gcMap* map, const cGUID& guid) {
    gcStreamedCinematicConfig* config = nullptr;
    if (!map || !PlayChecks(map, guid, config)) return;
    // This comes before CheckQueue because cancelling a package also empties the queue; a queued
    // full-screen request then no longer blocks the new one.
    Cancel(map);
    bool drop = false;
    CheckQueue(map, config, drop);
    if (drop) return;
    // SetToLoad raises MF_CINEMATIC_1000, and while it stands a new request has to wait. The flag
    // is read after Cancel, which can change the state.
    const bool queue = map->HasMapFlags(gcMap::MF_CINEMATIC_1000);
    cLogInfo("%s %s streamed cinematic [%s] %s.", FullscreenWord(config), BufferingWord(config),
             ConfigName(config).text, queue ? "queued" : "set to load [played]");
    if (queue) {
        // The queue keeps the GUID and not the config, because the region that owns the config may
        // be unloaded during the wait; UpdateQueue looks it up again.
        map->m_queuedStreamedCinematic = config->m_cinematic;
        if (config->m_bFullscreen) map->SetMapFlags(gcMap::MF_CINEMATIC_200000, true);
        return;
    }
    SetToLoad(map, config);
}

// Begins a fresh request. MF_CINEMATIC_1000 sends later requests to the queue, MF_CINEMATIC_400
// stands until StartLoaded has started the package, and MF_CINEMATIC_200 stands until TakeLoaded
// accepts the loaded package. The event is raised last, when its handlers can see the complete
// state, and before any loading has begun.
void gcStreamedCinematic::SetToLoad(gcMap* map, gcStreamedCinematicConfig* config) {
    cASSERTEXPR(map->m_pStreamedCinematicToLoad == nullptr, "m_pStreamedCinematicToLoad == NULL", nullptr);
    map->m_pStreamedCinematicToLoad = config;
    map->SetMapFlags(gcMap::MF_CINEMATIC_1000 | gcMap::MF_CINEMATIC_400 | gcMap::MF_CINEMATIC_200, true);
    map->SetMapFlags(gcMap::MF_CINEMATIC_4000, config->m_bFullscreen);
    RaiseGameEvent(gcGame::EVENT_STREAMEDCINEMATICPLAYED, config);
}

void gcStreamedCinematic::UpdateQueue(gcMap* map) {
    if (!map || map->m_pStreamedCinematicToLoad || !map->m_queuedStreamedCinematic.IsValid()) return;
    gcStreamedCinematicConfig* config = FindConfig(map->m_queuedStreamedCinematic);
    if (!config) {
        Report("Queued cinematic was unloaded.");
        EmptyQueue(map);
        return;
    }
    if (const gcStreamedCinematic* current = GetCurrent()) {
        // Behind a current package only a matching follower is loaded early: both must be double
        // buffered and of the same full-screen kind. Any other request stays queued until the
        // current package is gone.
        const bool follows = current->IsDoubleBuffered() && config->m_bDoubleBuffered &&
                             config->m_bFullscreen == map->HasMapFlags(gcMap::MF_CINEMATIC_4000);
        if (!follows) return;
    } else if (!map->HasMapFlags(gcMap::MF_CINEMATIC_1000)) {
        // The GUID is copied and the queue emptied first, since PlayChecks refuses a GUID that
        // equals the queued one.
        const cGUID queued = map->m_queuedStreamedCinematic;
        EmptyQueue(map);
        Play(map, queued);
        return;
    }
    // The request continues the present playback, so SetToLoad is not used: MF_CINEMATIC_400 is
    // not raised, the played event is not sent again, and MF_CINEMATIC_1000 and MF_CINEMATIC_4000
    // stay as they are.
    map->m_pStreamedCinematicToLoad = config;
    map->SetMapFlags(gcMap::MF_CINEMATIC_200, true);
    cLogInfo("Queued %s %s streamed cinematic [%s] set to load.", FullscreenWord(config),
             BufferingWord(config), ConfigName(config).text);
    EmptyQueue(map);
}

// -- Loading and starting -------------------------------------------------------------------------

void gcStreamedCinematic::UpdateLoading() {
    if (gcMap* map = gcMap::Get()) UpdateLoading(map);
}

void gcStreamedCinematic::UpdateLoading(gcMap* map) {
    if (!map) return;
    // A deletion uses up the whole call. If a follower is set to load and MF_CINEMATIC_200 is
    // already clear, its package is waiting in the other slot and starts at once; if the flag
    // still stands, the map waits for the loads first.
    if (DeleteFinished(map)) {
        if (map->m_pStreamedCinematicToLoad) {
            if (map->HasMapFlags(gcMap::MF_CINEMATIC_200))
                map->WaitForLoads();
            else
                StartLoaded(map);
        }
        return;
    }
    UpdateQueue(map);
    // A package that is loaded and waits for the current one to end has MF_CINEMATIC_200 clear.
    // Without that test the loader would be asked for it a second time.
    if (map->HasMapFlags(BLOCKING_LOADS) || !map->m_pStreamedCinematicToLoad ||
        !map->HasMapFlags(gcMap::MF_CINEMATIC_200))
        return;
    map->SetMapFlags(gcMap::MF_CINEMATICLOADING, true);
    PollLoader(map);
}

// MarkForDelete only sets the flag; the package itself is deleted here, from the loading update.
// True tells UpdateLoading that the current slot is now empty.
bool gcStreamedCinematic::DeleteFinished(gcMap* map) {
    gcStreamedCinematic* current = GetCurrent();
    if (!current || !current->m_bNeedsDelete) return false;
    eInputJoystick::SetRumbleOn(false);
    DeletePackage(current, map);
    eInputJoystick::SetRumbleOn(true);
    return true;
}

void gcStreamedCinematic::DeletePackage(gcStreamedCinematic* package, gcMap* map) {
    // The map is told about the pool while the package still exists. The current package then goes
    // through OnRegionUnloaded, which ends its instance, while one in the other slot is deleted
    // directly.
    if (cMemPool* pool = cMemPool::GetPool(package); pool && map) map->OnPoolReset(pool, 0);
    if (package == GetCurrent())
        OnRegionUnloaded(nullptr);
    else
        delete package;
}

// Takes one step per call: count a frame while the loader is busy, take a result, deal with a
// failure, or start the job. The frame counter runs across these steps and is cleared when the
// request is taken or dropped.
void gcStreamedCinematic::PollLoader(gcMap* map) {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsBusy()) {
        loader.CountFrame();
        // Past the hold time a full-screen load stops being polled and is waited for, but only
        // while MF_CINEMATIC_1000 is clear.
        if (loader.GetFrameCounter() > LOAD_HOLD_FRAMES - 1 && map->HasMapFlags(gcMap::MF_CINEMATIC_4000) &&
            !map->HasMapFlags(gcMap::MF_CINEMATIC_1000)) {
            cLogWarning("Waiting for fullscreen cinematic to load.");
            loader.WaitForRun();
        }
        return;
    }
    if (loader.GetStreamedCinematicResult()) {
        TakeLoaded(map);
        return;
    }
    if (loader.HasFailed()) {
        loader.ClearFailed();
        // Only the job this request issued fails it; an older job's flag is forgotten.
        if (map->HasMapFlags(gcMap::MF_CINEMATIC_2000)) {
            DropFailedRequest(map);
            return;
        }
    }
    // The first idle call only counts its frame, so the job starts on the next call at the
    // earliest. The counter is then no longer 0, which lets StartJob be tried on each later call
    // if it had to put the job off.
    if (loader.GetFrameCounter() == 0) {
        loader.CountFrame();
        return;
    }
    StartJob(map);
}

void gcStreamedCinematic::TakeLoaded(gcMap* map) {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcStreamedCinematic* loaded = loader.GetStreamedCinematicResult();
    // The package can be held here over several calls; the reported mark keeps the message to one.
    if (!loader.IsReported()) {
        cLogInfo("Cinematic [%s] loaded in [%i/%i] frames.", loaded->GetName(),
                 static_cast<int>(loader.GetFrameCounter()), LOAD_HOLD_FRAMES);
    }
    // A package that loads early is held until the counter reaches LOAD_HOLD_FRAMES, unless the
    // load was cancelled. If the constant were 30, counts up to 29 would hold it and 30 would let
    // it through.
    if (!loader.IsCancelled() && loader.GetFrameCounter() <= LOAD_HOLD_FRAMES - 1) {
        loader.SetReported(true);
        loader.CountFrame();
        return;
    }
    map->SetMapFlags(gcMap::MF_CINEMATIC_200, false);
    const cGUID queued = map->m_queuedStreamedCinematic;
    // A request queued during the load replaces a cancelable package before it starts. The flags
    // and the pending config are cleared so that Play does not queue the request again, and with
    // MF_CINEMATICLOADING down the Cancel inside Play can delete the loaded package. Do not use
    // loaded after that call.
    if (queued.IsValid() && loaded->GetCinematic().m_bCancelable) {
        map->SetMapFlags(gcMap::MF_CINEMATIC_8000 | gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_1000 |
                             gcMap::MF_CINEMATICLOADING,
                         false);
        EmptyQueue(map);
        map->m_pStreamedCinematicToLoad = nullptr;
        Play(map, queued);
    } else if (!GetCurrent()) {
        // With a package still current, nothing starts here: the loaded one waits in its slot
        // until UpdateLoading has deleted the current one.
        StartLoaded(map);
    }
    // The loader must let go of the result on each of these paths, or PollLoader would find it
    // again when the next request comes.
    loader.TakeStreamedCinematicResult();
    loader.ClearFrameCounter();
    loader.SetReported(false);
    map->SetMapFlags(gcMap::MF_CINEMATICLOADING, false);
}

// A job that found nothing drops its request: the playback it began holds nothing any more, and
// the queue goes on.
void gcStreamedCinematic::DropFailedRequest(gcMap* map) {
    const gcStreamedCinematicConfig* config = map->m_pStreamedCinematicToLoad;
    char text[CGUID_TEXT_SIZE];
    Report("%s", config ? config->m_cinematic.Format(text) : "Streamed cinematic failed to load.");
    // The queue is left alone. With MF_CINEMATIC_1000 down and no config pending, the next
    // UpdateQueue can hand a queued request to Play if no package is current.
    map->SetMapFlags(gcMap::MF_CINEMATIC_200 | gcMap::MF_CINEMATIC_400 | gcMap::MF_CINEMATIC_1000 |
                         gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_4000 | gcMap::MF_CINEMATICLOADING,
                     false);
    map->m_pStreamedCinematicToLoad = nullptr;
    gcBackgroundLoader::Get().ClearFrameCounter();
}

void gcStreamedCinematic::StartJob(gcMap* map) {
    const gcStreamedCinematicConfig* config = map->m_pStreamedCinematicToLoad;
    // A server holds the job back until its clients are ready. Nothing has changed at this point,
    // so PollLoader simply comes here again on a later call.
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer() && !gcNetGame::AreClientsReady()) {
        cLogInfo("Waiting on clients to finish region loads before starting streamed cinematic.");
        return;
    }
    cLogInfo("Streamed Cinematic now loading into slot [%i]....", 1 - s_nStreamedCinematic);
    gcBackgroundLoader::Get().LoadStreamedCinematic(config->m_cinematic);
    if (gcNetGame::IsServer()) BroadcastPlay(config);
    // Marks the job as issued by this request, which is what PollLoader checks before it lets a
    // failure drop the request.
    map->SetMapFlags(gcMap::MF_CINEMATIC_2000, true);
}

// The order matters to the receivers: the prepare message goes first, then for a full-screen
// cinematic a replication update, and the play message last. Both messages go only to clients
// selected by SM_HAS_LOADED_MAP.
void gcStreamedCinematic::BroadcastPlay(const gcStreamedCinematicConfig* config) {
    gcMsgPlayCinematic prepare;
    prepare.m_nKind = gcMsgPlayCinematic::KIND_PREPARE;
    gcNetGame::Broadcast(CINEMATIC_CHANNEL, prepare, gcNetGame::SM_HAS_LOADED_MAP);
    if (config->m_bFullscreen)
        if (gcGame* game = gcGame::Get()) game->UpdateNetworkReplication(true);
    gcMsgPlayCinematic play;
    play.m_cinematic = config->m_cinematic;
    play.m_hInitiator = config->m_hInitiator;
    play.m_bFullscreen = config->m_bFullscreen;
    play.m_bStreamed = true;
    gcNetGame::Broadcast(CINEMATIC_CHANNEL, play, gcNetGame::SM_HAS_LOADED_MAP);
}

// Turns the package in the other slot into the current one. Both callers make sure that the
// current slot is empty, since the flip at the end would otherwise leave an active package behind.
// During a restore the entities still enter the world, but no instance is spawned.
void gcStreamedCinematic::StartLoaded(gcMap* map) {
    gcStreamedCinematic* package = s_pStreamedCinematics[1 - s_nStreamedCinematic];
    gcStreamedCinematicConfig* config = map->m_pStreamedCinematicToLoad;
    cASSERTEXPR(package != nullptr, "pStreamedCinematic != NULL", nullptr);
    cASSERTEXPR(config != nullptr, "m_pStreamedCinematicToLoad != NULL", nullptr);
    if (!package || !config) return;
    cObject* initiator = config->m_hInitiator.Get();
    if (config->m_bFullscreen && !initiator)
        cLogWarning("Fullscreen cinematic [%s] does not have an initiator set.", package->GetName());
    gcEntityLayer* layer = gcEntityLayer::Get();
    if (cGroup* entities = package->m_apGroups[GROUP_ENTITIES])
        for (cObject* o = entities->GetFirst(); o; o = entities->GetNext(o))
            layer->AddToWorld(layer->AsEntity(o), map->GetWorld());
    // The start events still see the package to load: a follower's start is a chained one.
    if (!IsRestoring()) Spawn(&package->m_cinematic, initiator, FullscreenParam(config), true);
    map->SetMapFlags(gcMap::MF_CINEMATIC_400, false);
    cLogInfo("Played streamed cinematic [%s] on buffer [%i]", package->GetName(),
             static_cast<int>(s_nStreamedCinematic));
    // The flip comes after the start, so GetCurrent does not return the package while Spawn runs.
    // With slot 0 current, the package in slot 1 becomes current and the next load goes into slot
    // 0.
    s_nStreamedCinematic = 1 - s_nStreamedCinematic;
    map->m_pStreamedCinematicToLoad = nullptr;
}

// -- End, deletion and cancelling -----------------------------------------------------------------

void gcStreamedCinematic::MarkForDelete() {
    // The entities in the package's pool are destroyed now, while the package stays in its slot
    // until DeleteFinished sees the flag. Marking it twice asserts.
    cASSERTEXPR(!m_bNeedsDelete, "!m_bNeedsDelete", nullptr);
    m_bNeedsDelete = true;
    gcEntityLayer::Get()->DestroyPoolEntities(cMemPool::GetPool(this));
}

void gcStreamedCinematic::EndAndDelete(gcStreamedCinematic* package) {
    cLogInfo("Deleting cinematic [%s]", package->GetName());
    if (gcCinematicInstance* instance = package->m_pCurrentInstance) {
        // Its end would mark the package; it goes now instead.
        instance->ReleasePackage();
        package->m_pCurrentInstance = nullptr;
        instance->End(true);
    }
    delete package;
}

// Without a region only the current package goes. With one, both slots are searched, so a package
// that is loaded but not started goes with its owner too.
void gcStreamedCinematic::OnRegionUnloaded(gcRegionBase* region) {
    if (!region) {
        gcStreamedCinematic* current = GetCurrent();
        if (!current) return;
        cASSERTEXPR(current->m_nBuffer == s_nStreamedCinematic,
                    "pStreamedCinematic->m_nBuffer == s_nStreamedCinematic", nullptr);
        EndAndDelete(current);
        return;
    }
    for (gcStreamedCinematic* package : s_pStreamedCinematics)
        if (package && package->GetOwner() == region) EndAndDelete(package);
}

void gcStreamedCinematic::Cancel(gcMap* map) {
    if (!map) return;
    gcStreamedCinematic* loaded = s_pStreamedCinematics[1 - s_nStreamedCinematic];
    // The package in the other slot is handled first. While MF_CINEMATICLOADING stands the loader
    // may still hold it, so it is left alone until TakeLoaded has cleared the flag.
    if (loaded && !map->HasMapFlags(gcMap::MF_CINEMATICLOADING) && loaded->m_cinematic.m_bCancelable) {
        cLogInfo("Canceling streamed cinematic [%s]", loaded->GetName());
        DeletePackage(loaded, map);
        EmptyQueue(map);
        map->m_pStreamedCinematicToLoad = nullptr;
    }
    gcStreamedCinematic* current = GetCurrent();
    if (!current || !current->m_cinematic.m_bCancelable) return;
    cLogInfo("Canceling streamed cinematic [%s]", current->GetName());
    // The end of a running instance marks the package, and DeleteFinished deletes it later.
    // Without an instance nothing would ever mark it, so its entities and the package are removed
    // right here.
    if (gcCinematicInstance* instance = current->m_pCurrentInstance) {
        instance->End(true);
    } else {
        gcEntityLayer::Get()->DestroyPoolEntities(cMemPool::GetPool(current));
        DeletePackage(current, map);
    }
    // Reached only when the current package was cancelled; a current one that cannot be cancelled
    // keeps the queue behind it.
    EmptyQueue(map);
}

// -- Spawning -------------------------------------------------------------------------------------

gcCinematicInstance* gcStreamedCinematic::Spawn(gcCinematic* cinematic, cBase* initiator, float parameter,
                                                bool restart) {
    if (!cinematic) return nullptr;
    // Without restart, a cinematic that is not streamed is chained behind the one its initiator is
    // already playing, and that playing instance is returned. A streamed one gets an instance of
    // its own, as StartLoaded needs.
    if (!restart && !cinematic->IsStreamed()) {
        if (gcCinematicInstance* playing = gcCinematicInstance::Find(initiator, false)) {
            playing->SetNext(cinematic, initiator, parameter);
            return playing;
        }
    }
    gcCinematicInstance* instance = cinematic->CreateInstance();
    if (!instance) {
        char name[NAME_SIZE] = "";
#if !defined(KG_FINAL)
        // Final builds leave the name empty in the report.
        if (initiator) initiator->GetName(name, NAME_SIZE);
#endif
        Report("Failed to spawn cinematic for [%s]", name);
        return nullptr;
    }
    // A null result can also mean that the instance was created but did not start.
    return instance->Start(initiator, parameter, true) ? instance : nullptr;
}

// -- Readout --------------------------------------------------------------------------------------

#if !defined(KG_FINAL)
cProfiler& gcStreamedCinematic::GetReadoutLine() {
    // Built on the first call and shared by all later ones, so each update replaces the text of
    // the same line.
    static cProfiler s_line(cProfiler::LEVEL_INFO);
    return s_line;
}
#endif

void gcStreamedCinematic::UpdateReadout() {
#if !defined(KG_FINAL)
    const gcStreamedCinematic* current = GetCurrent();
    const gcCinematicInstance* instance = current ? current->m_pCurrentInstance : nullptr;
    if (!instance) return;
    // The frame number is the time in ticks divided by the ticks of one frame step, rounded down:
    // 250 ticks at a step of 100 show frame 2. A step of 0 shows frame 0 instead of dividing by
    // it.
    const int32_t step = cTime::GetFrameStep().GetTicks();
    const cTime time = instance->GetTime();
    char text[cProfiler::TEXT_SIZE];
    std::snprintf(text, sizeof(text), "Cinematic: [%s] frame [%i] (%.2fs)", current->GetName(),
                  static_cast<int>(step > 0 ? time.GetTicks() / step : 0),
                  static_cast<double>(time.GetSeconds()));
    GetReadoutLine().SetText(text);
#endif
}
