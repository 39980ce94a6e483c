#pragma once
// The worker that reads the game's data while the main thread keeps the screen alive: the game
// itself, a map's loading screen, a map, a region set, a streamed cinematic or a batch of objects,
// exactly one job per run. There is one loader for the program (Get).
//
// The job slots have no lock: the main thread writes them only between runs (each request resets
// them first), the loader thread writes only the results and the failure flag during its run, and
// the main thread reads results only once it has seen the run end. Pools that both threads
// allocate from during a run are switched to locked mode on the main thread before the run and
// back once its end has been seen.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/cthread.h"

class cMemPool;
class cObject;
class cType;
class gcMap;
class gcRegion;
class gcStreamedCinematic;
class gcUIDialog;

class gcBackgroundLoader : public cThread {
public:
    static constexpr int MAX_OBJECTS = 100;
    static constexpr int NUM_REGIONS = 2;
    // Recursive loads of objects twice their 32-bit size need room.
    static constexpr int STACK_SIZE = 0x80000;
    static constexpr int MAX_LOCKED_POOLS = 8;

    // One object of a batch: the caller fills the type, GUID and visit flags; the loader the result.
    struct ObjectEntry {
        const cType* pType = nullptr;
        cObject* pResult = nullptr;
        cGUID guid;
        uint32_t nFlags = 0;
    };

    // The loader, made at first use (below-normal priority) and destroyed at exit.
    static gcBackgroundLoader& Get();
    // The loader when it was made; null before.
    static gcBackgroundLoader* Find();
    // Ends the loader thread, deleting what it loaded that nobody took.
    static void Destroy();

    ~gcBackgroundLoader() override;

    // Clears every job slot and result; asserts "!IsRunning( )" during a run, then waits for it.
    void Reset();
    // Loads the game while its own loading screen runs in the full-screen loop.
    void LoadGame();
    // Loads the loading screen (waiting for it), then the map while that screen runs. A pending
    // "cinematic" start loads no screen; an invalid screen falls back to the game's lists.
    void LoadMap(const cGUID& map, const cGUID& loadingScreen);
    // Starts the region job for one region (slot 0) or two; a negative slot index skips its slot.
    void LoadRegion(const cGUID& region, int slot);
    void LoadRegionSet(const cGUID& region0, int slot0, const cGUID& region1, int slot1);
    void LoadStreamedCinematic(const cGUID& streamedCinematic);
    // Starts the batch job for 1..MAX_OBJECTS entries (copied); results go back into them.
    void LoadObjects(int count, ObjectEntry* objects);

    // True while the loader reads the game itself (its groups are not ready then).
    static bool IsGameJobRunning();
    // A run with a valid map GUID is in progress (with firstOnly, only for the game's first map).
    bool IsLoadingMap(bool firstOnly) const;
    bool IsBusy() const { return IsRunning(); }
    // No run in progress; the pools of an ended run are back in plain mode.
    bool IsIdle();
    // The full-screen loop's end test: no run and no pausing dialog.
    bool IsDone();
    // Pumps and yields until the run is over, then waits for the map's own loads.
    void WaitForFinish() override;
    // Pumps and yields until the run is over, without the map's loads.
    void WaitForRun();
    // Waits, then deletes every result nobody took.
    void Finish();

    // Results, read once the run is seen over; Take hands the object over to the caller.
    bool HasFailed() const { return m_bFailed; }
    void ClearFailed() { m_bFailed = false; }
    gcMap* TakeMapResult();
    gcRegion* TakeRegionResult(int slot);
    gcStreamedCinematic* TakeStreamedCinematicResult();
    gcStreamedCinematic* GetStreamedCinematicResult() const { return m_pStreamedCinematic; }
    const ObjectEntry* GetObjects() const { return m_aObjects; }
    int GetObjectCount() const { return m_nObjects; }
    void ClearObjects() { m_nObjects = 0; }

    // What the polls of regions, batches and cinematics keep.
    int32_t GetFrameCounter() const { return m_nFrameCounter; }
    void CountFrame() { ++m_nFrameCounter; }
    void ClearFrameCounter() { m_nFrameCounter = 0; }
    bool IsReported() const { return m_bReported; }
    void SetReported(bool reported) { m_bReported = reported; }
    bool IsCancelled() const { return m_bCancel; }
    void Cancel() { m_bCancel = true; }
    gcUIDialog* GetLoadingScreenDialog() const { return m_pLoadingScreenDialog; }

    // A map load's loading screen: the given one when valid, else the map's entry of the per-map
    // list when both lists have the same length, else the game's default; none (false) while a
    // "cinematic" start is pending.
    bool ChooseLoadingScreen(const cGUID& map, const cGUID& given, cGUID* chosen) const;

#if !defined(KG_FINAL)
    // Runs started since the loader was made.
    int GetRunCount() const { return m_nRuns; }
#endif

protected:
    void Execute() override { DoJob(); }

private:
    gcBackgroundLoader();
    // On the loader thread: the first job that applies.
    void DoJob();
    void DoRegionJob();
    bool DoBatchJob();
    // Locks the pools, counts and starts the run.
    void StartRun();
    // Puts locked pools back once the run is seen over.
    void SettleRun();
    void LockPool(cMemPool* pool);
    void LockJobPools();
    // Runs the full-screen loop over the loader until it is done.
    void RunWaitScreen();
    void OpenLoadingScreenDialog();
    void CloseLoadingScreenDialog();

    static inline gcBackgroundLoader* s_pLoader = nullptr;

    int32_t m_nFrameCounter = 0;
    bool m_bReported = false;
    bool m_bGameJob = false;
    cGUID m_map;
    cGUID m_loadingScreen;
    cGUID m_aRegions[NUM_REGIONS];
    cGUID m_streamedCinematic;
    ObjectEntry m_aObjects[MAX_OBJECTS];
    gcMap* m_pMap = nullptr;
    gcRegion* m_apRegions[NUM_REGIONS] = {};
    gcStreamedCinematic* m_pStreamedCinematic = nullptr;
    gcUIDialog* m_pLoadingScreenDialog = nullptr;
    int32_t m_nObjects = 0;
    int32_t m_anRegionSlots[NUM_REGIONS] = {-1, -1};
    bool m_bFailed = false;
    bool m_bCancel = false;
    // Pools in locked mode for the run, to be switched back when it is seen over.
    cMemPool* m_apLockedPools[MAX_LOCKED_POOLS] = {};
    int m_nLockedPools = 0;
#if !defined(KG_FINAL)
    int m_nRuns = 0;
#endif
};
