#pragma once
// The one game object: the factory of the game's pool, holding the game-wide groups of loaded
// objects, the game's script events, its named memory pools (the game, loading screens and
// streamed cinematics, the current map, spawned instances), the lists of its maps and their
// loading screens, the request for the next map, and the settings part. There is never more
// than one (gcGame::Get).
//
// Type "gcGame", "Game", id 100, parent cFactory, folder "Games", extension "gam", flags 1; named
// "Game", GUID 00000001:00000001.
//
// Its record is a version-36 block (30 to 36 read): the cFactory part; the groups; the map list,
// the first map, the spare GUID (from 31), the default loading screen and the loading-screen list;
// the system-message and connection-error enumerations; the two voice-over dialogs (reference and
// word); the four dialogs; the cursor sprite; the settings part; events 0-25, 27, 28, 29, 26,
// 30-38, 40, 39; the camera-effect list; event 41. Events 6-11 are read from version 33, 13 from
// 32, 19 and 20 from 34, 37 from 35 and 41 from 36; an event not read keeps its empty list.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cfactory.h"
#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gcgamepool.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "nwnetwork/nwconnectionhandle.h"

class eMovie;
class gcCinematic;
class gcCinematicInstance;
class gcEnumeration;
class gcLoadingScreen;
class gcMap;
class gcReplication;
class nwSocket;
class gcStreamedCinematic;

class gcGame : public cFactory {
public:
    static constexpr const char* TYPE_DIRECTORY = "Games";
    static constexpr const char* TYPE_EXTENSION = "gam";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 36;
    static constexpr uint32_t OLDEST = 30;
    static constexpr int NUM_EVENTS = 42;
    static constexpr int NUM_GROUPS = 28;
    static constexpr int NUM_DIALOGS = 4;
    static constexpr int NUM_VO_DIALOGS = 2;
    static constexpr int NUM_CINEMATIC_SLOTS = 2;
    static constexpr int NUM_REPLICATION_GROUPS = 3;
    // Game flags: a "cinematic" command-line start is pending.
    static constexpr uint32_t GF_COMMANDLINE_CINEMATIC = 0x1;

    // The events by index.
    enum eEvent : int {
        EVENT_GAMESTARTED = 0,
        EVENT_MAPSTARTED = 1,
        EVENT_MAPENDED = 2,
        EVENT_CONTROLLERCHANGED = 12,
        EVENT_CONTROLLERBATTERYLOW = 13,
        EVENT_GAMECANSAVE = 15,
        EVENT_GAMESAVED = 16,
        EVENT_GAMERESTORED = 17,
        EVENT_PROFILERESET = 18,
        EVENT_CONSOLEUSERCHANGED = 19,
        EVENT_STREAMEDCINEMATICCANPLAY = 21,
        EVENT_STREAMEDCINEMATICPLAYED = 22,
        EVENT_STREAMEDCINEMATICSTARTED = 23,
        EVENT_STREAMEDCINEMATICENDING = 24,
        EVENT_STREAMEDCINEMATICENDED = 25,
        EVENT_STREAMEDCINEMATICCHAINED = 26,
        EVENT_CINEMATICSTARTED = 27,
        EVENT_CINEMATICENDING = 28,
        EVENT_CINEMATICENDED = 29,
        EVENT_CINEMATICCHAINED = 30,
        EVENT_CINEMATICVOSTARTED = 31,
        EVENT_CINEMATICVOENDED = 32,
        EVENT_INGAMELOBBYSTARTED = 33,
        EVENT_CONNECTIONERROR = 34,
        EVENT_LOBBYNOTIFICATION = 35,
        EVENT_NETWORKERROR = 36,
        EVENT_NETWORKCONNECTIONESTABLISHED = 37,
        EVENT_STORAGEDEVICECHANGED = 41,
    };
    // The dialogs by index.
    enum eDialog : int { DIALOG_FILEERROR = 0, DIALOG_REGIONLOAD = 1, DIALOG_CINEMATICSKIP = 3 };
    // PlayMovie's answers.
    enum eMovieResult : int { MOVIE_NOTFOUND = 0, MOVIE_ENDED = 1, MOVIE_SKIPPED = 2 };
    // The cinematic of a movie request that stands for the current streamed cinematic's.
    static inline gcCinematic* const CURRENT_CINEMATIC = reinterpret_cast<gcCinematic*>(-1);

    // A movie to play: its name under "Movies", whether the player may skip it, the cinematic to
    // play alongside (CURRENT_CINEMATIC, or null for none), the initiator of its scripts, its two
    // spawn values and a minimum time.
    struct MovieRequest {
        const char* pName = nullptr;
        bool bSkippable = true;
        gcCinematic* pCinematic = nullptr;
        cHandle hInitiator;
        float afSpawnValues[2] = {};
        float fMinSeconds = 0.0f;
    };
    // The event names in index order.
    static const char* const EVENT_NAMES[NUM_EVENTS];

    // A dialog that shows a voice-over's subtitle, with a word of its own. Dialogs are held as
    // objects: the interface's class is known here by its type id alone (gcUILayer).
    struct VoiceOverDialog {
        cHandleT<cObject> hDialog;
        uint32_t nValue = 0;
    };
    // The map to load next and how.
    struct NextMapRequest {
        // 0 before the first request, never 0 after.
        uint32_t nInstanceId = 0;
        cGUID mapGUID;
        cGUID loadingScreenGUID;
        // What the region loader starts the map with: two regions, or a region set.
        cGUID aRegions[2];
        int32_t nRegionSetGroup = -1;
        int32_t nRegionSet = -1;
    };

    static cType* Type();

    // The events, members, pools (sized by the live gcConfig) and groups; becomes the game
    // (asserting "s_pGame == NULL" when one exists) and the factory of its pool.
    explicit gcGame(cBase* owner = nullptr);
    // Deletes the map, releases the streaming state and deletes the groups; no game any more when
    // this one was it.
    ~gcGame() override;
    gcGame(const gcGame&) = delete;
    gcGame& operator=(const gcGame&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's set-up when callBase is set, then the settings part's.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The factory and its groups, then the events, dialogs, settings, enumerations, cursor and
    // camera effects.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Not implemented: asserts "gc_bAssertFalse" with "Not implemented" and copies nothing.
    void CopyFrom(const cBase* source) override;
    cGroup** GetGroups(int& count) const override;
    // The replicated state (gcgamereplication.cpp), the last virtual operation: the time-scale
    // group (delay 1; its value only in save games, applied through gcConfig::SetTimeScale), then
    // the variables and the external variables (delay 30 each).
    virtual void Replicate(gcReplication& replication);
    // The connections of the socket that get state this frame, into out (at most capacity): with
    // full every slot that holds a connection, in slot order; otherwise about half of them, at
    // most 2, round-robin from the game's cursor, one every other update counter for a single
    // one. None for a socket without slots. Returns how many.
    int ChooseReplicationConnections(const nwSocket* socket, bool full, nwConnectionHandle* out,
                                     int capacity);
    // The game's share of a save game (a save-game visitor), nothing on a client. With script
    // events blocked: the audio state, Replicate, the interface layers, the map's late replication
    // (which ends with the map's own), the players, the global dialogs and the viewports' cameras,
    // the cinematics; a read then closes the dialog of the skipped streamed cinematic.
    void ReplicateSaveState(gcReplication& replication);
    // Every group of the game, the players and the map counts as changed for the connection slot.
    void ResetConnectionReplication(int connection);

    // The game; null when there is none.
    static gcGame* Get() { return s_pGame; }

    // The run (gcgameloop.cpp).
    // The process-wide "Game" pool that games are made in.
    static cMemPool& GetGamePool();
    // Deletes the game there is, makes the "Game" pool's region again at the configured size and
    // makes a new game in it; asserts "gcConfig::Get( ) != NULL"; null when that fails.
    static gcGame* Create();
    // Creates, loads (showing the loading screen) and runs games until no restart is requested.
    // False when a game failed to load ("Failed to load game!") or its first map did not load.
    static bool MainLoop();
    // Runs maps one after another from the command line's start options until the pump ends;
    // false when the first map did not load ("Failed to load map [%s]!").
    bool Run();
    // The loader's map job: the current map when it has the GUID, else a new one that loads its
    // content; null for an invalid GUID or a failed load.
    gcMap* LoadMap(const cGUID& guid, uint32_t flags);
    // Deletes the current map, makes the three map pools' regions again from the preset table and
    // makes an empty map of the preset with the GUID in "Map".
    gcMap* CreateMap(const cGUID& guid, int preset);
    // The loader's loading-screen job: the current one when it has the GUID, else a new one in
    // "Loading/Cinematic" (the game's own screen without owner); null when invalid or unloadable.
    gcLoadingScreen* LoadLoadingScreen(const cGUID& guid);
    // The run's start from the command line: the map ("map", "connect"; the newest profile loaded
    // when it is not the first map), the region loader's start regions ("region0", "region1",
    // "regionSetGroup", "regionSet"), the next map request and a pending "cinematic" start.
    void StartFromCommandLine();
    // When a "cinematic" start is pending: clears it and plays that streamed cinematic; true.
    bool StartCommandLineCinematic();
    // The core's file-system error callback: holds the game until the file system is ready again,
    // or until a quit or restart is requested. Not re-entered.
    static void HandleFileSystemError(int status);
    // The network module's callbacks: raise "OnNetworkError" and "OnNetworkConnectionEstablished".
    static void OnNetworkError();
    static void OnNetworkConnectionEstablished();
    // Plays a movie, with audio paused, until it ends or is skipped. A name that is no movie name,
    // and a movie asked for while one plays, are refused: MOVIE_NOTFOUND, nothing opened.
    static int PlayMovie(const MovieRequest& request);
    // A plain file name of the movie folder: not empty, at most 255 characters, printable ASCII,
    // no "/", "\", ":" or "..". Names from data or from a peer are tested here before any file is.
    static bool IsMovieName(const char* name);
    // What plays a checked request in PlayMovie's place; null (the default) plays it. For tests and
    // fuzzing, which cannot wait in a movie.
    using MoviePlayer = int (*)(const MovieRequest& request);
    static void SetMoviePlayer(MoviePlayer player);
    // Deletes the game, loads or makes the configuration, and loads a new game here; its result.
    static bool Reload();
    // The settings part of the game; null without a game.
    static gcGameSettings* GetSettings();
    // The position of the profile in the game's profiles (compared by address, the first match);
    // -1 when it is not there.
    int GetProfileIndex(const gcProfile* profile) const { return m_settings.FindProfile(profile); }
    // The entry of the system-message enumeration at index into out (and returned); empty when the
    // enumeration does not resolve or index lies outside it. While the loader reads the game
    // itself, the enumeration 00000001:00000002 of the loading screen's groups serves.
    static gcEnumerationEntryRef& GetSystemMessage(gcEnumerationEntryRef& out, int index);
    static int32_t GetLocalPlayerId() { return s_nLocalPlayerId; }
    static void SetLocalPlayerId(int32_t id) { s_nLocalPlayerId = id; }
    // The sprite the mouse cursor shows by default.
    cHandle GetCursorSprite() const { return m_hCursorSprite; }

    // The first map: the one a run starts with.
    const cGUID& GetMapGUID() const { return m_firstMapGUID; }
    // The loading screen of the next-map request.
    const cGUID& GetNextLoadingScreen() const { return m_request.loadingScreenGUID; }
    const NextMapRequest& GetNextMapRequest() const { return m_request; }
    // "Dynamic Instances": spawned entities and dialogs, playing cinematic instances.
    cMemPool* GetCinematicPool() { return &m_dynamicInstancesPool; }

    // One frame: the controller events, then "OnConsoleUserChanged" for each user whose status
    // kind 5 is set (clearing that user's kinds 5 and 3).
    void Update(cTime dt);
    // The map's position in the map list; -1 for the null GUID or one not listed.
    int GetMapIndex(const cGUID& guid) const;
    // Logs the request, stores it with the regions (null: none) and returns its id: instanceId, or
    // a new odd one for 0.
    uint32_t SetNextMapToLoad(const cGUID& map, const cGUID& loadingScreen, const cGUID* regions,
                              uint32_t instanceId);
    // Stores a request that starts with a region set; always a new odd id, which it returns.
    uint32_t SetNextMapAndRegionSet(const cGUID& map, const cGUID& loadingScreen, int regionSetGroup,
                                    int regionSet);
    // Raises "OnMapEnded", then drops the settings' save and restore requests.
    void RaiseMapEnded();
    // The game-state replication step of a map frame (gcgamereplication.cpp): in a network game
    // that allows connections, the chosen connections of the default socket get the game state
    // (from the server), the map's state and the player states, then are flushed. While a streamed
    // cinematic plays full screen only the network is flushed.
    void UpdateNetworkReplication(bool full);
    // Raises event i with empty params and a frame whose first parameter is param1.
    float RaiseEvent(int i, float param1 = 0.0f);

    // The list tests: not in the list; in the list and not the first map (default loading screen).
    bool IsMapMissing(const cGUID& guid) const;
    bool IsOtherMap(const cGUID& guid) const;
    bool IsLoadingScreenMissing(const cGUID& guid) const;
    bool IsOtherLoadingScreen(const cGUID& guid) const;
    // Clears the first map (default loading screen) when it is not in its list.
    void ValidateFirstMap();
    void ValidateDefaultLoadingScreen();

    // Deletes the slots' streamed cinematics and the loading screen, resets the three loading
    // pools and disables the six slot pools.
    void ReleaseStreaming();
    // Disables the three loading pools, resets the three pools of the slot not in use and returns
    // its main pool ("Cinematic[%i]").
    cMemPool* PrepareCinematicSlot();

    gcEvent& GetEvent(int i) { return m_aEvents[i]; }
    const gcEvent& GetEvent(int i) const { return m_aEvents[i]; }

    // Pools, by role.
    cMemPool& GetGameVideoPool() { return m_gameVideoPool; }
    cMemPool& GetGameAudioPool() { return m_gameAudioPool; }
    gcGamePool& GetLoadingPool() { return m_loadingPool; }
    gcGamePool& GetLoadingVideoPool() { return m_loadingVideoPool; }
    gcGamePool& GetLoadingAudioPool() { return m_loadingAudioPool; }
    gcGamePool& GetCinematicSlotPool(int slot) { return m_aCinematicPools[slot & 1]; }
    gcGamePool& GetCinematicSlotVideoPool(int slot) { return m_aCinematicVideoPools[slot & 1]; }
    gcGamePool& GetCinematicSlotAudioPool(int slot) { return m_aCinematicAudioPools[slot & 1]; }
    gcGamePool& GetMapPool() { return m_mapPool; }
    gcGamePool& GetMapAudioPool() { return m_mapAudioPool; }
    gcGamePool& GetMapVideoPool() { return m_mapVideoPool; }

    // The keys under which a pool keeps its video and audio child pools.
    static cGUID GetVideoKey();
    static cGUID GetAudioKey();

    cHandleT<gcEnumeration> m_hSystemMessages;
    cHandleT<gcEnumeration> m_hConnectionErrors;
    VoiceOverDialog m_aVoiceOverDialogs[NUM_VO_DIALOGS];
    // The file-error dialog, the foreground region-load dialog, a stored one, and the dialog
    // shown while the content after a skipped streamed cinematic loads.
    cHandleT<cObject> m_ahDialogs[NUM_DIALOGS];
    cHandle m_hCursorSprite;
    cArray<cHandle> m_cameraEffects;
    cArray<cGUID> m_loadingScreens;
    cGUID m_spareGUID;
    cGUID m_defaultLoadingScreenGUID;
    uint32_t m_nGameFlags = 0;
    cArray<cGUID> m_maps;
    cGUID m_firstMapGUID;
    gcReplicationGroup m_aReplicationGroups[NUM_REPLICATION_GROUPS];
    uint32_t m_nConnectionCursor = 0;

private:
    // The run's parts (gcgameloop.cpp).
    void LoadNewestProfile();
    // One pass of the run: the next map loaded and run, or a network-only pass; false to end.
    bool RunPass();
    void ReportFailedMap(const cGUID& guid);
    const cObject* FindNamedMap(const cGUID& guid) const;
    // Plays until the movie ends (false) or a skip is seen (true).
    // PlayMovie once the name and the nesting are checked.
    static int PlayMovieNow(const MovieRequest& request);
    static bool RunMovie(eMovie& movie, gcCinematicInstance*& instance);

    void ReplicateTimeScale(gcReplication& replication);
    void RegisterPools();
    void CreateSlotRegions();
    void CreateGroups();
    void ReadEvent(cReadBlock& block, int i);
    bool ReadMembers(cReadBlock& block, cMemPool* pool);
#if !defined(KG_FINAL)
    void WriteMembers(cWriteBlock& block) const;
#endif

    static gcGame* s_pGame;
    static inline int32_t s_nLocalPlayerId = 0;

    gcEvent m_aEvents[NUM_EVENTS];
    cGroup* m_apGroups[NUM_GROUPS] = {};
    cStaticMemPool m_gameVideoPool;
    cStaticMemPool m_gameAudioPool;
    gcGamePool m_loadingPool;
    gcGamePool m_loadingVideoPool;
    gcGamePool m_loadingAudioPool;
    gcGamePool m_aCinematicPools[NUM_CINEMATIC_SLOTS];
    gcGamePool m_aCinematicVideoPools[NUM_CINEMATIC_SLOTS];
    gcGamePool m_aCinematicAudioPools[NUM_CINEMATIC_SLOTS];
    gcGamePool m_mapPool;
    gcGamePool m_mapAudioPool;
    gcGamePool m_mapVideoPool;
    gcGamePool m_dynamicInstancesPool;
    NextMapRequest m_request;
    gcGameSettings m_settings{this};
};
