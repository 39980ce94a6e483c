#pragma once
// The one map that is loaded or running: the permanent part of the game's world (a region base
// that owns the world, the map's groups of loaded objects and its script events), the region sets
// from which two load slots stream regions, the region state store, the batch of objects loaded on
// demand, the weather, the lighting configuration and the gravity.
//
// Type "gcMap", "Map", id 101, parent gcRegionBase, folder "Maps", extension "map"; the object
// file's header keeps the memory preset. Its record is a version-16 block (12 to 16): the region
// base record, the initial region set id, the region set groups (before 15 a bare list of sets,
// read into one group "Main"), the events ("OnObjectLoaded" from 14; the last two stored in swapped
// order), the lighting configuration, (12 only an obsolete value), the weather system, the sun
// light, the gravity and (16 only) the map entity.
//
// The state flags (MF_*) are one word shared by the map run, region loading, object batches, the
// frame update, streamed cinematics and save games. Objects of the map's groups carry reference
// marks: 0x200 and 0x400 for the two dynamic object groups, 0x1000 and 0x2000 for the regions in
// load slots 0 and 1; an object left without marks is deleted.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbitstream.h"
#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcgamepool.h"
#include "gcgamecore/gcgame/gclightingconfig.h"
#include "gcgamecore/gcgame/gcregionbase.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "mmath/mvector3.h"
#include "nwnetwork/nwconnectionhandle.h"

class cGroup;
class eDecalSystem;
class eStaticSunLight;
class eWeatherSystem;
class gcEntity;
class gcGame;
class gcRegion;
class gcReplication;
class gcUIDialog;

class gcMap : public gcRegionBase {
public:
    static constexpr const char* TYPE_DIRECTORY = "Maps";
    static constexpr const char* TYPE_EXTENSION = "map";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 16;
    static constexpr uint32_t OLDEST = 12;
    static constexpr int NUM_REGION_SLOTS = 2;
    static constexpr int NUM_GROUPS = 42;
    static constexpr int NUM_EVENTS = 7;
    static constexpr int NUM_REPLICATION_GROUPS = 2;
    // Regions the state store indexes at most.
    static constexpr int MAX_REGIONS = 400;
    // The scratch stream one region's state must fit.
    static constexpr int REGION_STATE_SCRATCH = 16384;
    static constexpr int MAX_BATCH_OBJECTS = gcBackgroundLoader::MAX_OBJECTS;
    // The fixed figure the frame-count reports print.
    static constexpr int REPORTED_FRAMES = 210;

    // State flags.
    static constexpr uint32_t MF_STARTED = 0x1;
    static constexpr uint32_t MF_ENDREQUESTED = 0x2;
    static constexpr uint32_t MF_REGIONLOADING = 0x4;
    static constexpr uint32_t MF_CINEMATICLOADING = 0x8;
    static constexpr uint32_t MF_FOREGROUNDLOAD = 0x10;
    static constexpr uint32_t MF_QUEUEDFOREGROUND = 0x20;
    static constexpr uint32_t MF_PAUSED = 0x40;
    static constexpr uint32_t MF_STARTING = 0x80;
    static constexpr uint32_t MF_NOTHANDEDOVER = 0x100;
    static constexpr uint32_t MF_CINEMATIC_200 = 0x200;
    static constexpr uint32_t MF_CINEMATIC_400 = 0x400;
    static constexpr uint32_t MF_START_800 = 0x800;
    static constexpr uint32_t MF_CINEMATIC_1000 = 0x1000;
    static constexpr uint32_t MF_CINEMATIC_2000 = 0x2000;
    static constexpr uint32_t MF_CINEMATIC_4000 = 0x4000;
    static constexpr uint32_t MF_CINEMATIC_8000 = 0x8000;
    static constexpr uint32_t MF_SKIPDRAW = 0x10000;
    static constexpr uint32_t MF_BATCHLOADING = 0x20000;
    static constexpr uint32_t MF_BATCHQUEUED = 0x40000;
    static constexpr uint32_t MF_DELETEREQUESTED = 0x80000;
    static constexpr uint32_t MF_DELETING = 0x100000;
    static constexpr uint32_t MF_CINEMATIC_200000 = 0x200000;
    // The streamed-cinematic bits that a pool reset of the queued cinematic clears.
    static constexpr uint32_t MF_QUEUEDCINEMATIC = MF_CINEMATIC_200 | MF_CINEMATIC_400 | MF_CINEMATIC_1000;
    // What holds the background region and batch steps back.
    static constexpr uint32_t MF_HOLDSREGIONS =
        MF_CINEMATICLOADING | MF_FOREGROUNDLOAD | MF_BATCHLOADING | MF_DELETING | MF_DELETEREQUESTED;
    static constexpr uint32_t MF_HOLDSFOREGROUND =
        MF_CINEMATICLOADING | MF_BATCHLOADING | MF_DELETING | MF_DELETEREQUESTED;

    // Reference marks.
    static constexpr uint32_t MARK_DYNAMIC0 = 0x200;
    static constexpr uint32_t MARK_DYNAMIC = 0x600;
    static constexpr uint32_t MARK_SLOT0 = 0x1000;

    // The events by index, in member order.
    enum eEvent : int {
        EVENT_MAPSTARTED = 0,
        EVENT_MAPENDED,
        EVENT_OBJECTLOADED,
        EVENT_PLAYERASSIGNED,
        EVENT_PLAYERJOINING,
        EVENT_PLAYERJOINED,
        EVENT_PLAYERLEFT,
    };
    static const char* const EVENT_NAMES[NUM_EVENTS];

    // One entry of the object batch.
    using BatchEntry = gcBackgroundLoader::ObjectEntry;

    static cType* Type();

    // An empty map of the game with the memory preset (0..3); it becomes the current map (asserting
    // "s_pMap == NULL" when one exists). With preset 1 both region pools get the configured region
    // pool size, otherwise no memory.
    gcMap(cBase* owner, int preset);
    // A map of preset 0: the form the type's creator makes.
    explicit gcMap(cBase* owner = nullptr);
    // Unloads both slots, deletes the groups, the weather and the other owned parts; no current map
    // any more when this one was it.
    ~gcMap() override;
    gcMap(const gcMap&) = delete;
    gcMap& operator=(const gcMap&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's set-up when callBase is set; the state buffer at the configured size, zero-filled;
    // the region index of the map's region sets; every state dropped.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The region base's visit, the events, the weather, the sun light, the region set groups and
    // the map entity.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Not implemented: asserts "Not implemented" and leaves the map unchanged.
    void CopyFrom(const cBase* source) override;
    // Drops the queued cinematic and the pending and queued region-load events that lie in the
    // pool (each with its warning), then the loaded regions', entities', viewports' and audio's
    // resets.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;
    // The memory preset, kept in the object file's header.
    int32_t GetHeaderValue() const override { return m_preset; }
    cGroup** GetGroups(int& count) const override;
    // The two load slots, count 2; empty slots are null.
    cFactory** GetChildFactories(int& count) const override;

    // The current map; null when none exists.
    static gcMap* Get() { return s_pMap; }
    // The current map, or null while the loader runs a map job: its thread builds that map while the
    // frame loop's thread goes on updating and drawing the views behind the wait screen.
    static gcMap* GetUnlessLoading() { return IsLoading() ? nullptr : s_pMap; }
    // Deletes the current map, when there is one.
    static void DeleteCurrent();
    // Ends a map made in a pool (the "Map" pool) and frees it there; nothing for null.
    static void Destroy(gcMap* map);

    // The game's time step scaled by the game's time scale, truncated to whole ticks.
    static cTime ScaleFrameTime(cTime dt);
    // The real clock always, the game clock while the game is not paused.
    static void AdvanceRealClock(cTime dt);
    static void AdvanceGameClock(cTime dt);

    // Whether the map file of the GUID exists; its header's preset (0 when unreadable) into preset.
    static bool MapFileExists(const cGUID& guid, int* preset);
    // Null for an invalid GUID; else the map the background loader loads while the loading screen
    // runs, with the instance id set and flag 0x100 cleared.
    static gcMap* Load(const cGUID& guid, const cGUID& loadingScreen, uint32_t instanceId);
    // False while the loader loads a map or when no map has been read from its file; with current,
    // also false unless it is the game's first map.
    static bool IsLoaded(bool current = false);
    // The loader runs a map job (with current, one for the game's first map).
    static bool IsLoading(bool current = false);
    // An object batch has entries, or the loader is loading one.
    static bool IsLoadingObjects();

    eWorld* GetWorld() { return &m_world; }
    int GetPreset() const { return m_preset; }
    // The factory that holds the map's loaded objects: the map.
    cFactory* GetFactory() { return this; }
    gcGamePool& GetRegionPool(int slot) { return m_aRegionPools[slot & 1]; }
    gcEvent& GetEvent(int i) { return m_aEvents[i]; }
    gcLightingConfig& GetLightingConfig() { return m_lightingConfig; }
    eWeatherSystem* GetWeatherSystem() const { return m_pWeatherSystem; }
    eDecalSystem* GetDecalSystem() const { return m_pDecalSystem; }
    uint32_t GetInstanceId() const { return m_nInstanceId; }
    // The loading screen the map was loaded with (Load's); a later next-map request has its own.
    const cGUID& GetLoadingScreen() const { return m_loadingScreen; }

    bool IsLoadingRegions() const { return m_nRegionsToLoad > 0; }
    bool IsStarted() const { return HasMapFlags(MF_STARTED); }
    bool IsPaused() const { return HasMapFlags(MF_PAUSED); }
    // The map's own entity; null when the map has none.
    const cHandleT<gcEntity>& GetEntityHandle() const { return m_hMapEntity; }
    bool IsEndRequested() const { return HasMapFlags(MF_ENDREQUESTED); }
    // Asks the map to end.
    void SetStateFlag2() { SetMapFlags(MF_ENDREQUESTED, true); }
    bool HasStateFlag2() const { return IsEndRequested(); }
    void SetMapFlags(uint32_t mask, bool on) {
        m_nStateFlags = on ? (m_nStateFlags | mask) : (m_nStateFlags & ~mask);
    }
    // Any of the bits set.
    bool HasMapFlags(uint32_t mask) const { return (m_nStateFlags & mask) != 0; }

    // -- The map's run (gcmaprun.cpp) --
    // The whole life of a loaded map: start, frame loop, end events, out of the world, then the
    // viewports, sound and rumble reset.
    void Run();
    // Gravity, players, world and render switches, the network handshake, then the start events
    // (or, when a save game is being restored, its restore).
    void Start();
    // The fixed-step loop over Update, CheckCinematicSkip and Draw; returns when an update or the
    // message pump says stop.
    void RunFrameLoop();
    // The viewports' cameras, the base part, the further geometry, the weather's clouds and the
    // loaded regions go into the world; false when the map was there already. A regions-preset map
    // without a loaded region asserts "Map [%s] has no initial regions!" and goes on.
    bool AddToWorld() override;
    // The mirror of AddToWorld; every dynamic entity is destroyed. The base part's answer.
    bool RemoveFromWorld() override;
    // The base part, then (save games only) the region state store, then the map's variables.
    void Replicate(gcReplication& replication) override;
    // Streamed-cinematic state, entities, then the base part's late state.
    void ReplicateLate(gcReplication& replication) override;
    // On the server a map-state message to the listed connections and the regions' states; the
    // entities' states always. The last sender's answer.
    bool SendState(int count, const nwConnectionHandle* connections, bool full);
    // The next state transfer to the connection is complete.
    void ResetConnectionState(nwConnectionHandle connection);

    // -- The frame (gcmapupdate.cpp) --
    // One fixed-step update of everything the map drives; false once the map is to end.
    bool Update(cTime dt);
    // The loop's post-update step.
    void PostUpdate() { CheckCinematicSkip(); }
    // Fast-forwards a skippable streamed cinematic when the player asks to skip it.
    void CheckCinematicSkip();
    void SkipStreamedCinematic();
    // Culls the viewports and draws one frame (not presented); nothing the frame after a skip.
    void Draw();
    // Pauses or resumes the world after the open pausing dialogs.
    void UpdatePause();
    bool IsStreamedCinematicActive() const {
        return (m_nStateFlags & (MF_CINEMATIC_4000 | MF_CINEMATIC_1000)) ==
                   (MF_CINEMATIC_4000 | MF_CINEMATIC_1000) ||
               HasMapFlags(MF_CINEMATIC_200000);
    }
    const mVector3& GetGravity() const { return m_gravity; }
    void SetGravity(const mVector3& gravity) { m_gravity = gravity; }
    // Until the region, cinematic and object loads of the map are done.
    void WaitForLoads();

    // -- Region sets and slots (gcmapregions.cpp) --
    gcRegionSetGroup* GetRegionSetGroup(int index) const;
    gcRegionSet* GetRegionSet(int group, int set) const;
    int GetNumRegionSetGroups() const { return m_regionSetGroups.GetSize(); }
    bool FindRegionSetById(int32_t id, int* group, int* set) const;
    bool FindRegionSetByRegions(const cGUID* pair, int* group, int* set) const;
    bool IsRegionInAnySet(const cGUID& guid) const;
    // A slot holds a region with the GUID; the null GUID matches an empty slot.
    bool IsRegionLoaded(const cGUID& guid) const;
    bool IsRegionSetLoaded(int32_t id) const;
    // "%s: %s" with the group's and the set's names, or "???" for an unknown id.
    void DescribeRegionSet(int32_t id, char* out, int size) const;
    // The initial region set id becomes 0 when no set has it.
    void CheckInitialRegionSet();
    int32_t GetInitialRegionSet() const { return m_nInitialRegionSet; }
    void SetInitialRegionSet(int32_t id) { m_nInitialRegionSet = id; }

    // Empties the slot, then makes a region of the GUID there (stored into the slot with store).
    gcRegion* CreateRegion(const cGUID& guid, int slot, bool store);
    // The region of the GUID loaded for the slot (the one already in a slot when there is one);
    // null for an invalid GUID or a failed load ("Unable to load region: %s").
    gcRegion* LoadRegionIntoSlot(const cGUID& guid, int slot, bool store = false);
    // Takes the slot's region out of the world, deletes it, resets the slot pool and releases the
    // region's mark on the map's objects.
    void UnloadRegion(int slot);
    void UnloadAllRegions();
    // Empties both slots and loads the pair now (refused on a map whose slots have no memory).
    bool LoadRegions(const cGUID* pair);
    bool LoadRegionSet(int group, int set);
    gcRegion* FindLoadedRegion(const cGUID& guid) const;
    gcRegion* GetLoadedRegion(int slot) const;
    int GetSlotOfRegion(const gcRegion* region) const;
    // Empties the slot that points at the region.
    void ForgetRegion(const gcRegion* region);
    void GetLoadedRegionGUIDs(cGUID* out) const;
    // By slot: the GUID a running load puts there, else the GUID of the region in it.
    void GetRegionsToRestore(cGUID* out) const;
    // Deletes a loaded region nobody took.
    static void DestroyRegion(gcRegion* region);

    // Reads the map's file, its queued object batch and its first regions (with withRegions).
    bool LoadMapContent(uint32_t withRegions);
    // A request to show the set: started now when no load runs, else queued (the newest wins).
    bool LoadRegion(int group, int set, gcEvent* preLoad, gcEvent* postLoad, bool foreground, bool force);
    // Works out what the pair needs; false when nothing is to load (the loaded state is sent).
    bool PrepareRegionLoad(const cGUID* pair, gcEvent* preLoad, gcEvent* postLoad, bool foreground,
                           bool force);
    // The background path for one region, a step per update.
    void UpdateRegionLoad();
    // The foreground path: the whole load within this update behind the loading dialog.
    void FinishRegionLoad(bool force, bool raiseEvents);
    void RunQueuedRegionRequest();
    // The running and the queued region load forget the event, which is about to go (an event
    // handed to LoadRegion is raised when the load gets that far).
    void ForgetRegionLoadEvents(const gcEvent* event);
    // Program-wide start options of the region loader (the command line's).
    static void SetCommandLineRegions(const cGUID* pair, int group, int set);

    // -- Region state store (gcmapstatestore.cpp) --
    // -1 for an invalid GUID or one in no region set.
    int GetRegionIndex(const cGUID& guid) const;
    // -1 for a negative index or a region without stored state.
    int GetRegionStateSize(int index) const;
    void ResetRegionStates();
    void ClearRegionState(const cGUID& guid);
    void ClearRegionSetState(int group, int set);
    bool CaptureRegionState(gcRegionBase* region);
    bool RestoreRegionState(gcRegionBase* region);
    void CaptureAllRegionStates();
    void RestoreAllRegionStates();
    int GetRegionStateUsed() const { return m_nStateUsed; }
    int GetRegionStateCapacity() const { return m_stateBuffer.GetSize(); }
    const uint8_t* GetRegionStateBuffer() const { return m_stateBuffer.GetData(); }
    int GetRegionCount() const { return m_regions.GetSize(); }

    // -- Object batches (gcmapobjectbatch.cpp) --
    void BeginObjectLoad(cHandleT<gcEntity> listener);
    void LoadObject(int group, const cType* type, const cGUID& guid);
    void EndObjectLoad();
    // Deletes group 0's or 1's loaded objects, every group's for a group below 0; a group above 1
    // is refused with a report.
    void DeleteDynamicLoadedObjects(int group, cHandleT<gcEntity> listener);
    void UpdateObjectLoad();
    bool UpdateObjectDeletion();
    void LoadObjectsNow();
    void RaiseObjectLoaded();
    bool IsInObjectBatch(const cGUID& guid) const;
    bool HasUnbatchedObjects() const;
    void WriteDynamicObjects(cBitStreamWriter& stream) const;
    void WriteObjectBatch(cBitStreamWriter& stream) const;
    // A list of at most 100 entries; unknown type ids are skipped with a report. False on a bad
    // count or a short stream.
    static bool ReadObjectBatch(cBitStreamReader& stream);
    bool RestoreObjectBatch(cBitStreamReader& stream);
    static int GetBatchCount() { return s_nBatchCount; }
    static const BatchEntry& GetBatchEntry(int i) { return s_aBatch[i]; }
    static void ClearBatch();

    uint32_t m_nStateFlags = MF_NOTHANDEDOVER;
    int32_t m_preset;
    uint32_t m_nInstanceId = 0;
    cGUID m_loadingScreen;
    cHandleT<gcEntity> m_hMapEntity;
    cHandleT<eStaticSunLight> m_hSunLight;
    cHandleT<gcEntity> m_hBatchListener;
    cHandleT<gcEntity> m_hDeletionListener;
    cBaseArray<gcRegionSetGroup> m_regionSetGroups{this};
    mVector3 m_gravity{0.0f, 0.0f, -9.8f};
    gcReplicationGroup m_aMapReplicationGroups[NUM_REPLICATION_GROUPS];
    // The streamed cinematic to load next (a configuration of the map or a loaded region), and
    // the GUID of a request that waits for the one that plays.
    gcStreamedCinematicConfig* m_pStreamedCinematicToLoad = nullptr;
    cGUID m_queuedStreamedCinematic;

private:
    struct LoadRequest {
        int32_t nGroup = -1;
        int32_t nSet = -1;
        gcEvent* pPreLoad = nullptr;
        gcEvent* pPostLoad = nullptr;
    };

    void RegisterPools();
    void CreateGroups();
    bool ReadMembers(cReadBlock& block, cMemPool* pool);
    bool ReadRegionSets(cReadBlock& block, cMemPool* pool);
    void CollectRegions();
    // Region loading's parts.
    static gcEvent* Keep(gcEvent* event);
    static void RaiseEvent(gcEvent* event);
    static gcEvent* Take(gcEvent*& event);
    bool RequireRegionMemory() const;
    void RemoveAvailableFromWorld();
    void UnloadAvailable();
    void PlaceRegion(gcRegion* region, int slot);
    void CompleteRegionLoad();
    // The background steps before a result: false while the load goes on.
    bool StepRegionLoad(gcBackgroundLoader& loader, int slot);
    void RunForegroundWait();
    void ResetLoadState();
    void SendLoadedState();
    void DropEvent(gcEvent*& event, cMemPool* pool, uint32_t mask, const char* what);
    // State store parts.
    int NextStateOffset(int offset) const;
    void MoveStates(int from, int delta);
    bool FitsStore(int used, const char* name) const;
    // Batch parts.
    void CompleteObjectLoad();
    void TellListener(cHandleT<gcEntity>& listener, int message, cObject* object, float param1);
    // Run and frame parts.
    void RaiseStartEvents(bool restoring);
    void RunLobby();
    void EndRun();
    void ReplicateStateStore(gcReplication& replication);
    bool ReadStateStore(cBitStreamReader& in);
    void ReplicateVariables(gcReplication& replication);
    void UpdateWorld(cTime st);
    bool IsFreeCameraHolding() const;
    void DrawViewportList(const int* viewports, int count, bool first, bool last);

    static inline gcMap* s_pMap = nullptr;
    static BatchEntry s_aBatch[MAX_BATCH_OBJECTS];
    static inline int s_nBatchCount = 0;
    static inline int s_nDeleteGroup = -1;

    gcGame* m_pGame;
    gcEvent m_aEvents[NUM_EVENTS];
    eWorld m_world;
    eWeatherSystem* m_pWeatherSystem = nullptr;
    // The map's decals, in its world while the map is.
    eDecalSystem* m_pDecalSystem = nullptr;
    cArray<int32_t> m_stateOffsets;
    cArray<uint8_t> m_stateBuffer;
    int32_t m_nStateUsed = 0;
    cArray<cGUID> m_regions;
    int32_t m_nInitialRegionSet = 0;
    gcRegion* m_pLoadedRegions[NUM_REGION_SLOTS] = {};
    gcGamePool m_aRegionPools[NUM_REGION_SLOTS];
    int32_t m_nRegionsToLoad = 0;
    cGUID m_aRegionsToLoad[NUM_REGION_SLOTS];
    int32_t m_nNumAvailableRegionSlots = 0;
    int32_t m_anAvailableSlots[NUM_REGION_SLOTS] = {-1, -1};
    gcEvent* m_pPreLoad = nullptr;
    gcEvent* m_pPostLoad = nullptr;
    LoadRequest m_queued;
    gcLightingConfig m_lightingConfig{this};
    cGroup* m_apGroups[NUM_GROUPS] = {};
};
