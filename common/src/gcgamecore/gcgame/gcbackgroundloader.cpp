/*
 * Loads the game, a map, regions, a cinematic or a batch of objects on a thread of its own, one
 * job at a time. A request resets the members, writes down what to load, switches the shared pools
 * to locked mode and starts the run. DoJob tells the job from the members that are set and leaves
 * the results in others. The main thread polls or waits for the end, which also unlocks the pools,
 * and then takes the results over.
 */
#include "gcgamecore/gcgame/gcbackgroundloader.h"

#include <algorithm>
#include <cstdlib>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cfactory.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcgame/gcuilayer.h"

namespace {

// A batch entry with its place in the caller's array.
struct cSortedEntry {
    gcBackgroundLoader::ObjectEntry entry;
    int nPlace;
};

// By type id, then GUID: the same order in every run, unlike type-record addresses.
bool EntryLess(const cSortedEntry& a, const cSortedEntry& b) {
    // An entry without a type sorts under -1, so it can be compared like the others; DoBatchJob
    // gives it a null result.
    const int ta = a.entry.pType ? a.entry.pType->GetTypeId() : -1;
    const int tb = b.entry.pType ? b.entry.pType->GetTypeId() : -1;
    if (ta != tb) return ta < tb;
    if (a.entry.guid.GetFirst() != b.entry.guid.GetFirst())
        return a.entry.guid.GetFirst() < b.entry.guid.GetFirst();
    return a.entry.guid.GetSecond() < b.entry.guid.GetSecond();
}

// Meant for neighbours in the sorted batch, where equal entries lie side by side.
bool SameObject(const cSortedEntry& a, const cSortedEntry& b) {
    return a.entry.pType == b.entry.pType && a.entry.guid == b.entry.guid;
}

void DestroyAtExit() { gcBackgroundLoader::Destroy(); }

// The open dialog of the current loading screen; null when there is none.
gcUIDialog* LoadingScreenDialog() {
    gcLoadingScreen* screen = gcLoadingScreen::Get();
    return screen ? gcUILayer::GetGlobal().AsDialog(screen->m_hDialog.Get()) : nullptr;
}

}  // namespace

gcBackgroundLoader::gcBackgroundLoader() : cThread(PRIORITY_BELOW_NORMAL, STACK_SIZE, nullptr, 0) {}

gcBackgroundLoader::~gcBackgroundLoader() {
    // The run uses the members: it ends before they go.
    cThread::WaitForFinish();
    SettleRun();
    // Results that were not taken still belong to the loader and are destroyed with it.
    Finish();
}

gcBackgroundLoader& gcBackgroundLoader::Get() {
    if (!s_pLoader) {
        s_pLoader = new gcBackgroundLoader();
        // The loader can be destroyed and made again, but the exit handler is registered once. A
        // registration that failed is tried again with the next loader.
        static bool s_bRegistered = false;
        if (!s_bRegistered) s_bRegistered = std::atexit(DestroyAtExit) == 0;
    }
    return *s_pLoader;
}

gcBackgroundLoader* gcBackgroundLoader::Find() { return s_pLoader; }

void gcBackgroundLoader::Destroy() {
    delete s_pLoader;
    s_pLoader = nullptr;
}

// -- Requests (main thread) ------------------------------------------------------------------------

void gcBackgroundLoader::Reset() {
    if (IsRunning()) {
        cASSERTEXPR(!IsRunning(), "!IsRunning( )", nullptr);
        // The loader reads the slots during its run.
        WaitForFinish();
    }
    SettleRun();
    m_bGameJob = false;
    m_map = m_loadingScreen = m_streamedCinematic = cGUID();
    for (int i = 0; i < NUM_REGIONS; ++i) {
        m_aRegions[i] = cGUID();
        m_anRegionSlots[i] = -1;
        m_apRegions[i] = nullptr;
    }
    m_nObjects = 0;
    // Only the pointers are cleared, nothing is freed: a result has to be taken, or destroyed
    // through Finish, before the next request.
    m_pMap = nullptr;
    m_pStreamedCinematic = nullptr;
    m_bFailed = false;
    m_bCancel = false;
}

void gcBackgroundLoader::LoadGame() {
    Reset();
    m_bGameJob = true;
    gcGame* game = gcGame::Get();
    // Loaded here on the main thread, before the run, so that its dialog can open while the game
    // itself is loading.
    if (game) game->LoadLoadingScreen(game->GetGUID());
    StartRun();
    OpenLoadingScreenDialog();
    RunWaitScreen();
    if (game) game->ReleaseStreaming();
    m_pLoadingScreenDialog = nullptr;
    m_bGameJob = false;
}

void gcBackgroundLoader::LoadMap(const cGUID& map, const cGUID& loadingScreen) {
    cGUID screen;
    const bool withScreen = ChooseLoadingScreen(map, loadingScreen, &screen);
    // The loading screen is a run of its own and is waited for, so that its dialog can be shown
    // during the map's run. The second Reset matters: DoJob tests m_loadingScreen before m_map and
    // would load the screen again if it were still set.
    if (withScreen) {
        Reset();
        m_loadingScreen = screen;
        StartRun();
        WaitForFinish();
    }
    cASSERTEXPR(map.IsValid(), "map.IsValid( )", nullptr);
    Reset();
    m_map = map;
    StartRun();
    if (withScreen) OpenLoadingScreenDialog();
    RunWaitScreen();
    CloseLoadingScreenDialog();
    if (gcGame* game = gcGame::Get()) game->ReleaseStreaming();
    m_pLoadingScreenDialog = nullptr;
}

// Returns while the load is still going on. The region always takes the first place of the
// request, whatever its slot in the map: for slot 1 the result is still in m_apRegions[0].
void gcBackgroundLoader::LoadRegion(const cGUID& region, int slot) {
    cASSERTEXPR(region.IsValid(), "region.IsValid( )", nullptr);
    Reset();
    m_aRegions[0] = region;
    m_anRegionSlots[0] = slot;
    StartRun();
}

void gcBackgroundLoader::LoadRegionSet(const cGUID& region0, int slot0, const cGUID& region1, int slot1) {
    Reset();
    m_aRegions[0] = region0;
    m_anRegionSlots[0] = slot0;
    m_aRegions[1] = region1;
    m_anRegionSlots[1] = slot1;
    StartRun();
}

void gcBackgroundLoader::LoadStreamedCinematic(const cGUID& streamedCinematic) {
    cASSERTEXPR(streamedCinematic.IsValid(), "streamedCinematic.IsValid( )", nullptr);
    Reset();
    m_streamedCinematic = streamedCinematic;
    char text[CGUID_TEXT_SIZE];
    cLogInfo("Loading StreamedCinematic: [%s.cin]", gcStreamedCinematic::GetName(streamedCinematic, text));
    StartRun();
}

void gcBackgroundLoader::LoadObjects(int count, ObjectEntry* objects) {
    const bool valid = count > 0 && objects != nullptr;
    cASSERTEXPR(valid, "( nObjects > 0 ) && ( pObjects != NULL )", nullptr);
    if (!valid) return;
    Reset();
    m_nObjects = std::min(count, MAX_OBJECTS);
    // The run works on this copy, so the caller's array isn't needed afterwards. The results
    // appear in m_aObjects, in the order of the request.
    for (int i = 0; i < m_nObjects; ++i) m_aObjects[i] = objects[i];
    cLogInfo("Loading [%i] objects in the background.", m_nObjects);
    StartRun();
}

// -- State ----------------------------------------------------------------------------------------

bool gcBackgroundLoader::IsGameJobRunning() {
    return s_pLoader && s_pLoader->m_bGameJob && s_pLoader->IsRunning();
}

bool gcBackgroundLoader::IsLoadingMap(bool firstOnly) const {
    if (!IsRunning() || !m_map.IsValid()) return false;
    const gcGame* game = gcGame::Get();
    return !firstOnly || (game && game->GetMapGUID() == m_map);
}

// More than a query: the first call after the run's end also unlocks the pools, so a caller that
// polls need not wait as well.
bool gcBackgroundLoader::IsIdle() {
    if (IsRunning()) return false;
    SettleRun();
    return true;
}

// Stricter than IsIdle: a pausing dialog holds the answer at false even when the run is over, and
// the pools then stay locked until a later call.
bool gcBackgroundLoader::IsDone() {
    if (IsRunning() || gcUILayer::GetGlobal().GetPausingDialog()) return false;
    SettleRun();
    return true;
}

// Waits for the current map's own loads as well as for the run; WaitForRun stops at the run.
void gcBackgroundLoader::WaitForFinish() {
    WaitForRun();
    if (gcMap* map = gcMap::Get()) map->WaitForLoads();
}

void gcBackgroundLoader::WaitForRun() {
    while (IsRunning()) {
        // The main thread owns the window, which would stop answering if its messages were left
        // lying during a long load.
        cCore::PumpMessages();
        cThread::Yield();
    }
    // The run's end is ordered before this: IsRunning turned false after it.
    cThread::WaitForFinish();
    SettleRun();
}

void gcBackgroundLoader::Finish() {
    WaitForFinish();
    // Nothing may be destroyed before the wait above, as the run may still be writing these
    // members. Each pointer is cleared afterwards, so a second Finish finds nothing left to
    // destroy.
    gcMap::Destroy(m_pMap);
    m_pMap = nullptr;
    gcStreamedCinematic::Destroy(m_pStreamedCinematic);
    m_pStreamedCinematic = nullptr;
    // The open dialog is the loading screen's own (no spawned copies yet): it is closed, not deleted.
    CloseLoadingScreenDialog();
    for (gcRegion*& region : m_apRegions) {
        gcMap::DestroyRegion(region);
        region = nullptr;
    }
}

// Ownership goes to the caller: with the pointer cleared, Finish no longer destroys the map and a
// second call gives null. The other two Take methods work the same way.
gcMap* gcBackgroundLoader::TakeMapResult() {
    gcMap* map = m_pMap;
    m_pMap = nullptr;
    return map;
}

gcRegion* gcBackgroundLoader::TakeRegionResult(int slot) {
    // The argument is the region's place in the request, not its slot in the map. Only its lowest
    // bit counts, so 2 reads place 0 and 3 reads place 1.
    gcRegion* region = m_apRegions[slot & 1];
    m_apRegions[slot & 1] = nullptr;
    return region;
}

gcStreamedCinematic* gcBackgroundLoader::TakeStreamedCinematicResult() {
    gcStreamedCinematic* cinematic = m_pStreamedCinematic;
    m_pStreamedCinematic = nullptr;
    return cinematic;
}

// -- Runs -----------------------------------------------------------------------------------------

void gcBackgroundLoader::StartRun() {
    // Has to come before Run: from then on both threads may allocate from these pools.
    LockJobPools();
#if !defined(KG_FINAL)
    ++m_nRuns;
#endif
    Run();
}

void gcBackgroundLoader::LockPool(cMemPool* pool) {
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    // A pool that is thread-safe already is not listed, since SettleRun would switch off a mode
    // that was not set here. This also keeps a pool that is named twice from being listed twice.
    if (!allocator || (allocator->GetFlags() & MAF_THREADSAFE) || m_nLockedPools == MAX_LOCKED_POOLS) return;
    allocator->SetThreadSafe(true);
    m_apLockedPools[m_nLockedPools++] = pool;
}

void gcBackgroundLoader::LockJobPools() {
    gcGame* game = gcGame::Get();
    gcMap* map = gcMap::Get();
    // The main thread goes on using the game's pool (events, spawned dialogs) while any job runs.
    if (game) LockPool(cMemPool::GetPool(game));
    if (game && m_loadingScreen.IsValid()) LockPool(&game->GetLoadingPool());
    if (map && (m_aRegions[0].IsValid() || m_aRegions[1].IsValid())) {
        LockPool(&game->GetMapPool());
        for (int i = 0; i < NUM_REGIONS; ++i)
            if (m_aRegions[i].IsValid() && m_anRegionSlots[i] >= 0)
                LockPool(&map->GetRegionPool(m_anRegionSlots[i]));
    }
    if (map && m_nObjects > 0 && map->GetFactory()) LockPool(cMemPool::GetPool(map->GetFactory()));
}

void gcBackgroundLoader::SettleRun() {
    // Unlocking in the middle of a run would leave the two threads in one pool without a lock.
    // With the count back at 0 a repeated call does nothing, so the waiting and polling methods
    // can all call this.
    if (IsRunning()) return;
    for (int i = 0; i < m_nLockedPools; ++i) m_apLockedPools[i]->GetAllocator()->SetThreadSafe(false);
    m_nLockedPools = 0;
}

void gcBackgroundLoader::RunWaitScreen() {
    gcUIFullscreenRenderLoop<gcBackgroundLoader> loop(this, nullptr);
    RunFrameLoop(&loop);
    // A quit or restart leaves the loop early: the run still ends before anything is read.
    WaitForFinish();
}

bool gcBackgroundLoader::ChooseLoadingScreen(const cGUID& map, const cGUID& given, cGUID* chosen) const {
    *chosen = cGUID();
    const gcGame* game = gcGame::Get();
    if (!game || (game->m_nGameFlags & gcGame::GF_COMMANDLINE_CINEMATIC)) return false;
    *chosen = given;
    const int index = game->GetMapIndex(map);
    // A screen given by the caller comes first, then the one at the map's own index, then the
    // game's default. The list counts only when it is as long as the map list: with 5 maps and 4
    // screens the indices need not match, and the default is used.
    if (!chosen->IsValid() && game->m_maps.GetSize() == game->m_loadingScreens.GetSize() && index >= 0)
        *chosen = game->m_loadingScreens[index];
    if (!chosen->IsValid()) *chosen = game->m_defaultLoadingScreenGUID;
    return chosen->IsValid();
}

void gcBackgroundLoader::OpenLoadingScreenDialog() {
    if (gcUIDialog* dialog = LoadingScreenDialog())
        m_pLoadingScreenDialog = gcUILayer::GetGlobal().OpenDialog(dialog, nullptr);
}

void gcBackgroundLoader::CloseLoadingScreenDialog() {
    // When the loading screen has no dialog any more, the stored pointer is dropped without being
    // handed to the layer.
    if (m_pLoadingScreenDialog && LoadingScreenDialog())
        gcUILayer::GetGlobal().CloseDialog(m_pLoadingScreenDialog);
    m_pLoadingScreenDialog = nullptr;
}

// -- Jobs (loader thread) -------------------------------------------------------------------------

void gcBackgroundLoader::DoJob() {
    m_bFailed = false;
    gcGame* game = gcGame::Get();
    // The first member that is set decides. Reset cleared the others, so the order matters only if
    // a request sets more than one kind.
    if (m_bGameJob) {
        m_bFailed = !game || !game->Load();
    } else if (m_loadingScreen.IsValid()) {
        if (game) game->LoadLoadingScreen(m_loadingScreen);
    } else if (m_map.IsValid()) {
        m_pMap = game ? game->LoadMap(m_map, 1) : nullptr;
        m_bFailed = m_pMap == nullptr;
    } else if (m_aRegions[0].IsValid() || m_aRegions[1].IsValid()) {
        DoRegionJob();
    } else if (m_streamedCinematic.IsValid()) {
        m_pStreamedCinematic = gcStreamedCinematic::Load(m_streamedCinematic);
        m_bFailed = m_pStreamedCinematic == nullptr;
    } else if (m_nObjects > 0) {
        m_bFailed = !DoBatchJob();
    } else {
        // Reached when nothing valid was asked for, for example after LoadRegion with an invalid
        // GUID.
        m_bFailed = true;
    }
}

void gcBackgroundLoader::DoRegionJob() {
    // The pools are in locked mode already: the main thread switched them before the run.
    gcMap* map = gcMap::Get();
    for (int i = 0; i < NUM_REGIONS; ++i) {
        // A place without a region or with a negative slot is passed over and is no failure. A
        // region that fails to load marks the run as failed but does not stop the next one.
        if (!m_aRegions[i].IsValid() || m_anRegionSlots[i] < 0) continue;
        m_apRegions[i] = map ? map->LoadRegionIntoSlot(m_aRegions[i], m_anRegionSlots[i]) : nullptr;
        if (!m_apRegions[i]) m_bFailed = true;
    }
}

bool gcBackgroundLoader::DoBatchJob() {
    const uint64_t start = cCore::GetTicks();
    gcMap* map = gcMap::Get();
    cFactory* factory = map ? map->GetFactory() : nullptr;
    cSortedEntry sorted[MAX_OBJECTS];
    for (int i = 0; i < m_nObjects; ++i) sorted[i] = {m_aObjects[i], i};
    // Two passes follow over the sorted batch: the first reads the localized files, the second
    // finds or creates the objects. Sorting brings duplicates together, and nPlace remembers where
    // each entry came from.
    std::stable_sort(sorted, sorted + m_nObjects, EntryLess);
    cFixedString path;
    for (int i = 0; factory && i < m_nObjects; ++i) {
        const ObjectEntry& e = sorted[i].entry;
        // A duplicate or an object the factory already has needs no file read.
        if ((i > 0 && SameObject(sorted[i], sorted[i - 1])) || !e.pType ||
            factory->FindObject(e.pType, e.guid, true))
            continue;
        cObject::BuildLocalizedPath(path, e.pType, e.guid);
        cFactory::ReadLocalizedFile(path.c_str(), cMemPool::GetPool(factory));
    }
    bool ok = factory != nullptr;
    for (int i = 0; i < m_nObjects; ++i) {
        ObjectEntry& e = sorted[i].entry;
        if (i > 0 && SameObject(sorted[i], sorted[i - 1])) {
            // The entry before already has its result, so the same object asked for three times is
            // looked up once and passed along twice.
            e.pResult = sorted[i - 1].entry.pResult;
        } else {
            e.pResult = nullptr;
            if (factory && e.pType) {
                e.pResult = factory->FindObject(e.pType, e.guid, true);
                if (!e.pResult) {
                    cObject::BuildFilePath(path, e.pType, e.guid, false, false);
                    if (cFileSystem::Exists(path.c_str()))
                        e.pResult = factory->CreateObject(e.pType, e.guid, 0, nullptr, false);
                }
            }
            if (e.pResult) e.pResult->ForEach(e.nFlags, nullptr, nullptr, 0, 1);
        }
        // One missing object fails the whole batch, yet the rest are still loaded and keep their
        // results.
        if (!e.pResult) ok = false;
        // Back to the order of the request: an entry that came from place 4 and was sorted to the
        // front writes m_aObjects[4].
        m_aObjects[sorted[i].nPlace].pResult = e.pResult;
    }
    cLogInfo("Object load of [%i] objects completed in [%.2f] seconds", m_nObjects,
             cCore::TicksToSeconds(cCore::GetTicks() - start));
    return ok;
}
