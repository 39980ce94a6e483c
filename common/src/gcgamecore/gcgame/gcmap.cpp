/*
 * Builds, reads, saves and tears down the running map, which holds the region slots, their pools
 * and level-wide objects such as weather and decals. The constructor enters the map as the current
 * one and as factory of its pools before it makes the groups; the destructor unloads the regions
 * first and deletes the groups after them. Read takes the base data, then the members in the order
 * Write stores them, and ends in Initialize, which prepares the region states. Shared flags tell
 * WaitForLoads which loads to drive to their end, and OnPoolReset drops pointers into memory that
 * is about to go.
 */
#include "gcgamecore/gcgame/gcmap.h"

#include "ccore/cassert.h"
#include "ccore/cbaseptr.h"
#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cobjectfileheader.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cthread.h"
#include "ccore/cwriteblock.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/esky.h"
#include "eengine/emodels/esprite.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/epoint.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/estaticlight.h"
#include "eengine/eworld/estaticsunlight.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgroupmaker.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcroominstance.h"
#include "gcgamecore/gcgame/gcstaticinstance.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvariable.h"

cCLASS_TYPE(gcMap, "Map", 101, gcRegionBase);

// Indexed by event number. The constructor hands each event a pointer into this table instead of a
// text of its own, so the strings need static storage and their order must match the event
// constants.
const char* const gcMap::EVENT_NAMES[NUM_EVENTS] = {
    "OnMapStarted",    "OnMapEnded",     "OnObjectLoaded", "OnPlayerAssigned",
    "onPlayerJoining", "onPlayerJoined", "OnPlayerLeft",
};

namespace {

// CreateGroups passes this table together with m_apGroups, so a maker's position matters.
// NUM_GROUPS fixes the length: one entry too many fails to compile, but one too few leaves an
// empty maker at the end without an error.
constexpr gcGroupMaker MAP_GROUP_MAKERS[gcMap::NUM_GROUPS] = {
    &gcMakeGroup<eTextureGroup>,
    &gcMakeGroup<eMaterialGroup>,
    &gcMakeGroup<eMaterialSetGroup>,
    &gcMakeGroup<eSoundDataGroup>,
    &gcMakeGroup<ePathGroup>,
    &gcMakeGroup<eMeshGroup>,
    &gcMakeGroup<eGeomTemplateGroup>,
    &gcMakeGroup<gcStaticInstanceGroup>,
    &gcMakeGroup<eSpriteGroup>,
    &gcMakeGroup<gcVariableGroup>,
    &gcMakeGroup<gcConstantGroup>,
    &gcMakeGroup<gcEnumerationGroup>,
    &gcMakeGroupById<gcUIDIALOG_GROUP_ID>,
    &gcMakeGroup<ePointGroup>,
    &gcMakeGroup<gcTriggerGroup>,
    &gcMakeGroupById<gcENTITYTEMPLATE_GROUP_ID>,
    &gcMakeGroupById<gcENTITY_GROUP_ID>,
    &gcMakeGroup<eStaticLightGroup>,
    &gcMakeGroup<gcStateMachineGroup>,
    &gcMakeGroup<eSkinGroup>,
    &gcMakeGroup<eAnimationGroup>,
    &gcMakeGroup<eNavMeshGroup>,
    &gcMakeGroup<gcTimerGroup>,
    &gcMakeGroup<eSurfaceGroup>,
    &gcMakeGroup<eSurfaceSetGroup>,
    &gcMakeGroup<gcTableTemplateGroup>,
    &gcMakeGroup<gcFunctionGroup>,
    &gcMakeGroup<gcStringTableGroup>,
    &gcMakeGroup<eFontGroup>,
    &gcMakeGroup<gcCinematicGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMANIMATION_GROUP_ID>,
    &gcMakeGroup<eLensFlareGroup>,
    &gcMakeGroup<eCameraEffectGroup>,
    &gcMakeGroup<eSkyGroup>,
    &gcMakeGroup<eRoomGroup>,
    &gcMakeGroup<ePortalGroup>,
    &gcMakeGroup<gcRoomInstanceGroup>,
    &gcMakeGroup<eRoomSetGroup>,
    &gcMakeGroup<eRoomEnvironmentGroup>,
    &gcMakeGroup<gcExternalCinematicGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMATTACK_GROUP_ID>,
    &gcMakeGroup<eSurfacePropertyTableGroup>,
};

// The pool that holds the object, or the global one for an object outside every pool.
cMemPool* PoolOf(const void* object) {
    cMemPool* pool = cMemPool::GetPool(object);
    return pool ? pool : cMemPool::GetGlobal();
}

}  // namespace

// One static batch serves the queue, the restore from a stream and the initial content load. Just
// the first s_nBatchCount entries are meaningful.
gcMap::BatchEntry gcMap::s_aBatch[MAX_BATCH_OBJECTS];

gcMap::gcMap(cBase* owner) : gcMap(owner, 0) {}

gcMap::gcMap(cBase* owner, int preset)
    : gcRegionBase(owner),
      m_preset(preset),
      m_pGame(gcGame::Get()),
      m_aRegionPools{{"Region 1"}, {"Region 2"}} {
    // Events get their owner and name before anything else in the constructor can fail or raise
    // them.
    for (int i = 0; i < NUM_EVENTS; ++i) {
        m_aEvents[i].SetOwner(this);
        m_aEvents[i].SetNamePointer(EVENT_NAMES[i]);
    }
    cASSERTEXPR(s_pMap == nullptr, "s_pMap == NULL", nullptr);
    s_pMap = this;
    RegisterPools();
    const gcConfig* config = gcConfig::Get();
    // Just this preset gives the slots memory. Under another preset, or without a configuration,
    // CreateRegion finds no region start in the pool and returns null, and RequireRegionMemory
    // refuses requests by preset.
    if (m_preset == gcConfig::MRP_WITHREGIONS && config)
        for (gcGamePool& pool : m_aRegionPools)
            pool.CreateRegion(cHostBudget(static_cast<uint32_t>(config->m_nRegionPoolSize)), nullptr);
    SetWorld(&m_world);
    // Weather and decals come from the pool that holds the map itself, but they are still deleted
    // one by one in the destructor.
    m_pWeatherSystem = static_cast<eWeatherSystem*>(cNewObject<eWeatherSystem>(PoolOf(this), this));
    m_pDecalSystem = static_cast<eDecalSystem*>(cNewObject<eDecalSystem>(PoolOf(this), this));
    CreateGroups();
}

gcMap::~gcMap() {
    // An ended run keeps the slot pools locked until it is settled (not while it runs: the map
    // job deletes the previous map on the loader thread).
    if (gcBackgroundLoader* loader = gcBackgroundLoader::Find()) loader->IsIdle();
    // Regions go before the groups, because UnloadRegion still calls DeleteUnreferenced or
    // ReleaseMark on this map.
    UnloadAllRegions();
    gcStreamedCinematic::OnRegionUnloaded(this);
    DeleteGroups();
    delete m_pWeatherSystem;
    m_pWeatherSystem = nullptr;
    delete m_pDecalSystem;
    m_pDecalSystem = nullptr;
    // Cleared only when it still names this map, so destroying an older map leaves a newer one
    // registered.
    if (s_pMap == this) s_pMap = nullptr;
    // The pool may live on after the map, and its factory pointer would then dangle. It is left
    // alone when another factory has taken the pool over.
    if (cMemPool* pool = cMemPool::GetPool(this); pool && pool->GetFactory() == this)
        pool->SetFactory(nullptr);
    // Nothing of the map is in the world any more once its content has gone.
    m_nRegionFlags &= ~RF_ADDEDWORLD;
}

void gcMap::RegisterPools() {
    cMemPool* pool = cMemPool::GetPool(this);
    // A map that lies outside every pool, or is made without a game, registers nothing, and its
    // groups are still created.
    if (!pool || !m_pGame) return;
    pool->SetFactory(this);
    pool->AddChild(gcGame::GetVideoKey(), &m_pGame->GetMapVideoPool());
    pool->AddChild(gcGame::GetAudioKey(), &m_pGame->GetMapAudioPool());
    m_pGame->GetMapVideoPool().SetFactory(this);
    m_pGame->GetMapAudioPool().SetFactory(this);
}

void gcMap::CreateGroups() { gcMakeGroups(MAP_GROUP_MAKERS, NUM_GROUPS, m_apGroups, this); }

cGroup** gcMap::GetGroups(int& count) const {
    // The caller gets the member array itself with its const cast away, not a copy, so writing to
    // it changes the map.
    count = NUM_GROUPS;
    return const_cast<cGroup**>(m_apGroups);
}

cFactory** gcMap::GetChildFactories(int& count) const {
    count = NUM_REGION_SLOTS;
    // Reading the slots as cFactory pointers holds only while the cFactory part sits at the very
    // start of a gcRegion. An empty slot appears as a null entry, which callers must expect.
    return reinterpret_cast<cFactory**>(const_cast<gcRegion**>(m_pLoadedRegions));
}

void gcMap::DeleteCurrent() { Destroy(Get()); }

// Runs the destructor by hand and frees through cMemFree, so the two steps must stay together and
// in this order. Null is accepted, which lets DeleteCurrent work when there is no map.
void gcMap::Destroy(gcMap* map) {
    if (!map) return;
    map->~gcMap();
    cMemFree(map);
}

cTime gcMap::ScaleFrameTime(cTime dt) {
    // Scales in float and cuts the fraction: 33 ticks at a time scale of 0.5 make 16.5 and so 16
    // ticks. Counts above 2^24 (16777216) no longer fit a float exactly and get rounded.
    return cTime(static_cast<int32_t>(static_cast<float>(dt.GetTicks()) * gcConfig::GetTimeScale()));
}

void gcMap::AdvanceRealClock(cTime dt) { eVideoPlatform::AdvanceRealClock(dt); }
void gcMap::AdvanceGameClock(cTime dt) { eVideoPlatform::AdvanceGameClock(dt); }

void gcMap::CopyFrom(const cBase*) { cASSERTFALSE("Not implemented"); }

bool gcMap::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t options) {
    // The returned value is the base class's alone. The members below are visited whatever it is,
    // the owned objects as children and the two handles as references.
    const bool result = gcRegionBase::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    for (gcEvent& event : m_aEvents) visit.Child(&event);
    visit.Child(m_pWeatherSystem);
    visit.Reference(m_hSunLight);
    visit.Child(m_pDecalSystem);
    for (int i = 0; i < m_regionSetGroups.GetSize(); ++i) visit.Child(m_regionSetGroups[i]);
    visit.Reference(m_hMapEntity);
    return result;
}

// -- Record ---------------------------------------------------------------------------------------

namespace {

// The events in stored order: the last two are swapped.
constexpr int EVENT_ORDER[gcMap::NUM_EVENTS] = {0, 1, 2, 3, 4, 6, 5};

}  // namespace

#if !defined(KG_FINAL)
// The order here is a contract with ReadMembers. Data is always written in the newest layout, so a
// new field needs a higher VERSION and a version test on the reading side.
void gcMap::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    gcRegionBase::Write(file);
    block << m_nInitialRegionSet << m_regionSetGroups;
    // OnPlayerLeft (index 6) is stored before onPlayerJoined (index 5); both directions go through
    // EVENT_ORDER, so changing it would swap the two events in existing maps.
    for (int i : EVENT_ORDER) block << m_aEvents[i];
    block << m_lightingConfig << *m_pWeatherSystem << m_hSunLight << m_gravity << m_hMapEntity;
    block.End();
}
#endif

bool gcMap::ReadRegionSets(cReadBlock& block, cMemPool* pool) {
    if (block.GetVersion() >= 15) return cStreamRead(block, m_regionSetGroups);
    // Older maps hold one bare list of sets: it becomes the group "Main".
    m_regionSetGroups.SetSize(1);
    auto* group =
        static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(pool ? pool : PoolOf(this), this));
    // Without the group there is nowhere to put the sets, so the list stays unread and the false
    // result makes the whole Read fail.
    if (!group) return false;
    group->SetName("Main");
    m_regionSetGroups.SetAt(0, group);
    return cStreamRead(block, group->m_sets);
}

bool gcMap::ReadMembers(cReadBlock& block, cMemPool* pool) {
    block >> m_nInitialRegionSet;
    // A failure here does not stop the reading at once; it is kept in ok and joined with the
    // block's own state at the end.
    bool ok = ReadRegionSets(block, pool);
    for (int i : EVENT_ORDER)
        if (i != EVENT_OBJECTLOADED || block.GetVersion() >= 14) block >> m_aEvents[i];
    block >> m_lightingConfig;
    // Version 12 alone carries one more object pointer at this place. It is read into a local and
    // dropped, just to keep the following fields in step.
    if (block.GetVersion() == 12) {
        cBasePtr<cBase> obsolete(this);
        block >> obsolete;
    }
    if (m_pWeatherSystem) block >> *m_pWeatherSystem;
    block >> m_hSunLight >> m_gravity;
    // Maps older than version 16 have no such field, so the handle keeps the value it had before.
    if (block.GetVersion() >= 16) block >> m_hMapEntity;
    return ok && !block.HasFailed();
}

bool gcMap::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // The version test comes first and short-circuits: data older than OLDEST never reaches the
    // base class reader.
    bool ok = block.IsVersion(OLDEST) && gcRegionBase::Read(file, pool);
    if (ok) {
        // Regions loaded for the former content have to leave before ReadMembers replaces the
        // region sets they belong to.
        UnloadAllRegions();
        ok = ReadMembers(block, pool);
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

void gcMap::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) gcRegionBase::Initialize(pool, callBase);
    const gcConfig* config = gcConfig::Get();
    // Without a configuration the size falls back to 0x18000, which is 98304 elements.
    const int size = static_cast<int>(config ? config->m_nRegionStateSize : 0x18000u);
    m_stateBuffer.SetSize(size, 0);
    // Clears the buffer from end to end, so reading the map a second time does not start from the
    // states of the first.
    for (int i = 0; i < m_stateBuffer.GetSize(); ++i) m_stateBuffer[i] = 0;
    CollectRegions();
    // One offset per region, which is why CollectRegions must have filled m_regions by now. New
    // entries start at -1.
    m_stateOffsets.SetSize(m_regions.GetSize(), -1);
    ResetRegionStates();
}

void gcMap::CollectRegions() {
    // A fixed array on the stack gathers the GUIDs, with MAX_REGIONS handed down as the limit.
    // Null groups and null sets are passed over.
    cGUID found[MAX_REGIONS];
    int count = 0;
    for (int g = 0; g < m_regionSetGroups.GetSize(); ++g) {
        const gcRegionSetGroup* group = m_regionSetGroups[g];
        for (int s = 0; group && s < group->GetNumSets(); ++s)
            if (const gcRegionSet* set = group->GetSet(s)) set->CollectRegions(found, count, MAX_REGIONS);
    }
    m_regions.SetSize(0, cGUID());
    m_regions.SetSize(count, cGUID());
    for (int i = 0; i < count; ++i) m_regions[i] = found[i];
}

// -- Loading --------------------------------------------------------------------------------------

bool gcMap::MapFileExists(const cGUID& guid, int* preset) {
    // The preset is 0 unless a readable header names a value from 0 to NUM_PRESETS - 1, so the
    // caller gets a usable number even when the result is false.
    if (preset) *preset = 0;
    cFixedString path;
    BuildFilePath(path, Type(), guid, false, false);
    cObjectFileHeader header;
    // Asked first: the loader thread reads this, and a failed open there counts as a storage failure.
    if (!cFileSystem::Exists(path.c_str()) || !PeekFileHeader(path.c_str(), header)) return false;
    if (preset && header.nHeaderValue >= 0 && header.nHeaderValue < gcConfig::NUM_PRESETS)
        *preset = header.nHeaderValue;
    return true;
}

// Works synchronously: the result is taken right after LoadMap returns, and null means that the
// GUID was invalid or the load gave no map.
gcMap* gcMap::Load(const cGUID& guid, const cGUID& loadingScreen, uint32_t instanceId) {
    if (!guid.IsValid()) return nullptr;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.LoadMap(guid, loadingScreen);
    gcMap* map = loader.TakeMapResult();
    loader.ClearFrameCounter();
    if (map) {
        map->m_nInstanceId = instanceId;
        map->m_loadingScreen = loadingScreen;
        // From here on the map belongs to the caller's game. Clearing the flag also switches
        // UnloadRegion from DeleteUnreferenced to ReleaseMark.
        map->SetMapFlags(MF_NOTHANDEDOVER, false);
    }
    return map;
}

bool gcMap::IsLoading(bool current) {
    const gcBackgroundLoader* loader = gcBackgroundLoader::Find();
    return loader && loader->IsLoadingMap(current);
}

bool gcMap::IsLoaded(bool current) {
    if (IsLoading(false)) return false;
    const gcMap* map = s_pMap;
    if (!map || !map->IsNetworked()) return false;
    const gcGame* game = gcGame::Get();
    // With current set, a loaded map is not enough: its GUID must also be the one the game names,
    // so without a game the answer is false.
    return !current || (game && map->GetGUID() == game->GetMapGUID());
}

bool gcMap::IsLoadingObjects() {
    const gcBackgroundLoader* loader = gcBackgroundLoader::Find();
    // Covers both halves of a batch's life, because UpdateObjectLoad empties the batch as soon as
    // the loader has taken it over.
    return s_nBatchCount > 0 || (loader && loader->IsBusy() && loader->GetObjectCount() > 0);
}

void gcMap::WaitForLoads() {
    // Waits for work already under way. A batch that is merely queued, without MF_BATCHLOADING,
    // does not hold the loop.
    while (HasMapFlags(MF_REGIONLOADING | MF_CINEMATICLOADING | MF_BATCHLOADING)) {
        if (HasMapFlags(MF_CINEMATICLOADING)) gcStreamedCinematic::UpdateLoading(this);
        if (HasMapFlags(MF_REGIONLOADING)) {
            UpdateRegionLoad();
            // UpdateRegionLoad handles requests for a single region; this call takes those due in
            // the foreground and does nothing for the rest.
            FinishRegionLoad(false, true);
        }
        if (HasMapFlags(MF_BATCHLOADING | MF_DELETING | MF_DELETEREQUESTED)) UpdateObjectLoad();
        cCore::PumpMessages();
        cThread::Yield();
    }
}

// -- Pool reset -----------------------------------------------------------------------------------

void gcMap::DropEvent(gcEvent*& event, cMemPool* pool, uint32_t mask, const char* what) {
    // The pointer comes in by reference, so clearing it changes the caller's field. The test must
    // run while the pool's memory is still there.
    if (!event || !cMemPool::Contains(event, pool, mask)) return;
    cLogWarning("MemPool [%s] containing %s for map [%s] is being deleted.", pool ? pool->GetName() : "???",
                what, GetName());
    event = nullptr;
}

// Must be called before the memory goes, as UnloadAvailable does before UnloadRegion. The pool may
// be null: UpdateObjectDeletion passes just a mark, and the mask then selects what is dropped.
void gcMap::OnPoolReset(cMemPool* pool, uint32_t mask) {
    if (m_pStreamedCinematicToLoad && cMemPool::Contains(m_pStreamedCinematicToLoad, pool, mask)) {
        cLogWarning("MemPool [%s] containing streamed cinematic to load for map [%s] is being deleted.",
                    pool ? pool->GetName() : "???", GetName());
        // The pointer and its flag go together, or the flag would announce a cinematic that no
        // longer has an address.
        m_pStreamedCinematicToLoad = nullptr;
        SetMapFlags(MF_QUEUEDCINEMATIC, false);
    }
    gcRegionBase::OnPoolReset(pool, mask);
    DropEvent(m_pPreLoad, pool, mask, "OnPreRegionLoad");
    DropEvent(m_pPostLoad, pool, mask, "OnPostRegionLoad");
    DropEvent(m_queued.pPreLoad, pool, mask, "queued OnPreRegionLoad");
    DropEvent(m_queued.pPostLoad, pool, mask, "queued OnPostRegionLoad");
    // The qualified call runs the gcRegionBase part on each loaded region directly and bypasses
    // any override in gcRegion.
    for (gcRegion* region : m_pLoadedRegions)
        if (region) region->gcRegionBase::OnPoolReset(pool, mask);
    gcEntityLayer::Get()->ResetPoolAll(pool, mask);
    gcViewport::OnPoolResetAll(pool, mask);
    eAudio::OnPoolReset(pool, static_cast<int>(mask));
}
