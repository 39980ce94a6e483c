#pragma once
// A streamed cinematic: a package of game data that the background loader reads while a map runs
// (its entities, templates, sounds, string tables, dialogs and the like) around one cinematic. The
// game has two slots for packages: the current one plays while the other receives the next. The
// map's state flags and its two streamed-cinematic fields keep the request path: a play request is
// queued while another plays, loaded into the free slot, held for at least LOAD_HOLD_FRAMES
// frames, started (its slot becomes current) and, once its instance has ended, deleted at the
// next loading step.
//
// Type "gcStreamedCinematic", "StreamedCinematic", id 363, parent cFactory, folder "Cinematics",
// extension "cin", flags 1. Its record is a version-2 block (1 and 2 read): the cFactory part,
// from version 2 the groups (cFactory::WriteGroups), then the embedded cinematic's record.
// Main thread only, but for the loader's job, which builds the package in the free slot's pools.

#include <cstdint>

#include "ccore/cfactory.h"
#include "ccore/cguid.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gccinematic.h"

class cBase;
class cBitStreamReader;
class cProfiler;
class gcCinematicInstance;
class gcMap;
class gcRegionBase;
class gcReplication;
class gcStreamedCinematicConfig;

class gcStreamedCinematic : public cFactory {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST = 1;
    static constexpr const char* TYPE_DIRECTORY = "Cinematics";
    static constexpr const char* TYPE_EXTENSION = "cin";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr int NUM_SLOTS = 2;
    static constexpr int NUM_GROUPS = 27;
    // A loaded package starts no sooner than this many frames after its load began.
    static constexpr int LOAD_HOLD_FRAMES = 30;
    // The group slots of the package's content.
    enum eGroup : int {
        GROUP_STRINGTABLES = 0,
        GROUP_SOUNDDATA = 1,
        GROUP_ENTITIES = 24,
        GROUP_EXTERNALCINEMATICS = 25
    };

    static cType* Type();

    // Enters the slot that is not current (which must be empty, "s_pStreamedCinematics[m_nBuffer]
    // == NULL"); the pool that holds it and that pool's video and audio children take it as their
    // factory; the groups are made in its own pool.
    explicit gcStreamedCinematic(cBase* owner = nullptr);
    // Deletes the groups, empties its slot and destroys the cinematic with its instances.
    ~gcStreamedCinematic() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 1 and 2; version 1 holds no groups.
    bool Read(cFile& file, cMemPool* pool) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Not implemented: asserts and copies nothing.
    void CopyFrom(const cBase* source) override;
    // The 27 groups; slots whose class does not exist yet are null.
    cGroup** GetGroups(int& count) const override;
    bool UsesParentFactory() const override { return false; }
    // A bit whether an instance plays, then its network state; for save games also the entities.
    virtual void Replicate(gcReplication& replication);

    // -- Slots --
    // The package of slot 0 or 1 ("i >= 0 && i <= 1"); null when the slot is empty.
    static gcStreamedCinematic* GetSlot(int i);
    // As GetSlot, for callers that loop over the slots.
    static gcStreamedCinematic* Get(int slot) { return GetSlot(slot); }
    // Deletes the slot's package, when there is one.
    static void Delete(int slot);
    // The package of the current slot; null when none.
    static gcStreamedCinematic* GetCurrent();
    static int GetCurrentSlot() { return s_nStreamedCinematic; }
    // Empties both slots' statics (a fresh run; the packages belong to their pools).
    static void ResetSlots();

    // -- The request path (gcstreamedcinematicplay.cpp) --
    // A map exists and it plays a streamed cinematic (gcMap::IsStreamedCinematicActive).
    static bool IsPlaying();
    // A map exists and flags 0x4000 and 0x2000 are set.
    static bool IsPlayingFullscreen();
    // A map exists and flags 0x4000 and 0x8000 are set.
    static bool HoldsPlayers();
    // Requests the package of the GUID on the map: queued while another plays, else set to load.
    static void Play(gcMap* map, const cGUID& guid);
    // On the current map; nothing without one.
    static void Play(const cGUID& guid);
    // Moves a queued request on when it may load now.
    static void UpdateQueue(gcMap* map);
    // The loading step of a map update: deletes a finished package, moves the queue, polls and
    // starts the loader's job and starts what it loaded.
    static void UpdateLoading(gcMap* map);
    // On the current map; nothing without one.
    static void UpdateLoading();
    // Deletes the current package when it is marked; true when it did.
    static bool DeleteFinished(gcMap* map);
    // Starts the package of the free slot: its entities enter the world, its cinematic plays and
    // its slot becomes current.
    static void StartLoaded(gcMap* map);
    // Another package follows the playing one (no play request waits to start, and the one to
    // load, or the queued one, is of the same full-screen kind).
    static bool IsFollowerPending(const gcMap* map);
    // Its instance has ended: delete it at the next loading step ("!m_bNeedsDelete").
    void MarkForDelete();
    // With a region, each slot's package owned by it; with null, the current one: its instance
    // ends with events and it is deleted ("Deleting cinematic [%s]").
    static void OnRegionUnloaded(gcRegionBase* region);
    // Cancels what may be cancelled: a loaded, not yet started cancelable package, and the
    // current one when it is cancelable.
    static void Cancel(gcMap* map);
    // Plays the cinematic for the initiator; with restart false an ordinary instance playing for
    // that initiator chains into it and is answered. Null when nothing plays.
    static gcCinematicInstance* Spawn(gcCinematic* cinematic, cBase* initiator, float parameter,
                                      bool restart);
    // The profiler's text line for the playing instance (Debug and Release).
    static void UpdateReadout();
#if !defined(KG_FINAL)
    static cProfiler& GetReadoutLine();
#endif
    // The slots' GUIDs; a reader loads what its slots lack.
    static bool ReplicateSlots(gcReplication& replication);
    // The slots' states, the current slot, the flags, the package to load and the queued GUID.
    static bool ReplicateState(gcReplication& replication);

    // -- The loader's job --
    // The package of the GUID read from its file through its owner; null when that fails.
    static gcStreamedCinematic* Load(const cGUID& guid);
    using cFactory::Load;
    // Deletes a result nobody took.
    static void Destroy(gcStreamedCinematic* cinematic);
    // The name of the package for the log: the loaded one's, else the GUID's text.
    static const char* GetName(const cGUID& guid, char (&text)[CGUID_TEXT_SIZE]);
    using cFactory::GetName;

    gcCinematic& GetCinematic() { return m_cinematic; }
    const gcCinematic& GetCinematic() const { return m_cinematic; }
    gcCinematicInstance* GetCurrentInstance() const { return m_pCurrentInstance; }
    // The instance registers itself; only the registered one clears it.
    void SetCurrentInstance(gcCinematicInstance* instance) { m_pCurrentInstance = instance; }
    bool IsDoubleBuffered() const { return m_bDoubleBuffered; }
    void SetDoubleBuffered(bool doubleBuffered) { m_bDoubleBuffered = doubleBuffered; }
    bool NeedsDelete() const { return m_bNeedsDelete; }
    int GetBuffer() const { return m_nBuffer; }
    // The owner of the configuration that made it (a map or region); null when none.
    gcRegionBase* GetOwnerRegion() const;
    cGroup* GetGroup(int slot) const { return slot >= 0 && slot < NUM_GROUPS ? m_apGroups[slot] : nullptr; }

private:
    static void DeletePackage(gcStreamedCinematic* package, gcMap* map);
    static void EndAndDelete(gcStreamedCinematic* package);
    static bool PlayChecks(gcMap* map, const cGUID& guid, gcStreamedCinematicConfig*& config);
    static void CheckQueue(gcMap* map, gcStreamedCinematicConfig* config, bool& drop);
    static void SetToLoad(gcMap* map, gcStreamedCinematicConfig* config);
    static void PollLoader(gcMap* map);
    static void TakeLoaded(gcMap* map);
    static void StartJob(gcMap* map);
    static void DropFailedRequest(gcMap* map);
    static void BroadcastPlay(const gcStreamedCinematicConfig* config);
    static void LoadSlot(int slot, const cGUID& guid);
    static bool ReadState(gcMap* map, gcReplication& replication, cBitStreamReader& in);
    static bool IsNamed(const gcStreamedCinematic* package, const cGUID& guid) {
        return package && package->GetGUID() == guid;
    }
    static gcStreamedCinematicConfig* FindConfig(const cGUID& guid);
    void RegisterPools();
    void CreateGroups();

    gcCinematic m_cinematic{this};
    gcCinematicInstance* m_pCurrentInstance = nullptr;
    bool m_bDoubleBuffered = false;
    cGroup* m_apGroups[NUM_GROUPS] = {};
    bool m_bNeedsDelete = false;
    int32_t m_nBuffer = 0;

    static inline gcStreamedCinematic* s_pStreamedCinematics[NUM_SLOTS] = {};
    static inline int32_t s_nStreamedCinematic = 0;
};
