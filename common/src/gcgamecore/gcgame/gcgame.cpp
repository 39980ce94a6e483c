/*
 * Holds the game object: the root factory that owns the groups, events, settings and memory pools,
 * reads and writes them as one versioned record, and keeps the request for the next map.
 * Construction sizes the pools from the configuration, links them and makes the groups;
 * destruction undoes this in the opposite direction. The loading pools and the two cinematic slots
 * share the same memory, so ReleaseStreaming and PrepareCinematicSlot switch between them and have
 * to run before the other side is used.
 */
#include "gcgamecore/gcgame/gcgame.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cmemsanitizer.h"
#include "ccore/crandom.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/einput/euser.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/esprite.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/egeomtemplate.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gccontrollerinput.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgroupmaker.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvariable.h"

cCLASS_TYPE(gcGame, "Game", 100, cFactory);

// Set by the constructor and cleared by the destructor. Static functions reach the game through it
// and have to cope with null between two games.
gcGame* gcGame::s_pGame = nullptr;

// The position is the event number used by RaiseEvent, EVENT_ORDER and EventVersion. Moving a name
// without changing those tables would attach it to another event's stored data: entry 13, for
// example, is the event that EventVersion ties to version 32.
const char* const gcGame::EVENT_NAMES[NUM_EVENTS] = {
    "OnGameStarted",
    "OnMapStarted",
    "OnMapEnded",
    "OnUIFocusedChanged",
    "OnUIConfirm",
    "OnUIBack",
    "OnUIAButton",
    "OnUIBButton",
    "OnUIXButton",
    "OnUIYButton",
    "OnUILeftBumper",
    "OnUIRightBumper",
    "OnControllerChanged",
    "OnControllerBatteryLow",
    "OnPlayerAssigned",
    "OnGameCanSave",
    "OnGameSaved",
    "OnGameRestored",
    "OnProfileReset",
    "OnConsoleUserChanged",
    "OnConsoleUI",
    "OnStreamedCinematicCanPlay",
    "OnStreamedCinematicPlayed",
    "OnStreamedCinematicStarted",
    "OnStreamedCinematicEnding",
    "OnStreamedCinematicEnded",
    "OnStreamedCinematicChained",
    "OnCinematicStarted",
    "OnCinematicEnding",
    "OnCinematicEnded",
    "OnCinematicChained",
    "OnCinematicVOStarted",
    "OnCinematicVOEnded",
    "OnInGameLobbyStarted",
    "OnConnectionError",
    "OnLobbyNotification",
    "OnNetworkError",
    "OnNetworkConnectionEstablished",
    "OnPlayerJoining",
    "OnPlayerJoined",
    "OnPlayerLeft",
    "OnStorageDeviceChanged",
};

namespace {

// The game's groups in slot order.
constexpr gcGroupMaker GROUP_MAKERS[gcGame::NUM_GROUPS] = {
    &gcMakeGroup<eTextureGroup>,
    &gcMakeGroup<eMaterialGroup>,
    &gcMakeGroup<eSoundDataGroup>,
    &gcMakeGroup<eMaterialSetGroup>,
    &gcMakeGroup<eMeshGroup>,
    &gcMakeGroup<gcFunctionGroup>,
    &gcMakeGroup<gcVariableGroup>,
    &gcMakeGroup<gcConstantGroup>,
    &gcMakeGroupById<gcUIDIALOG_GROUP_ID>,
    &gcMakeGroup<eSpriteGroup>,
    &gcMakeGroup<gcEnumerationGroup>,
    &gcMakeGroup<gcStateMachineGroup>,
    &gcMakeGroup<gcStringTableGroup>,
    &gcMakeGroup<eFontGroup>,
    &gcMakeGroup<gcExternalVariableGroup, true>,
    &gcMakeGroup<eCameraEffectGroup>,
    &gcMakeGroup<gcTableTemplateGroup>,
    &gcMakeGroup<gcExternalCinematicGroup>,
    &gcMakeGroup<eAnimationGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMANIMATION_GROUP_ID>,
    &gcMakeGroup<eSurfaceGroup>,
    &gcMakeGroup<eSurfaceSetGroup>,
    &gcMakeGroup<eSkinGroup>,
    &gcMakeGroup<eGeomTemplateGroup>,
    &gcMakeGroupById<gcENTITYTEMPLATE_GROUP_ID>,
    &gcMakeGroup<eLensFlareGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMATTACK_GROUP_ID>,
    &gcMakeGroup<eSurfacePropertyTableGroup>,
};

// The configured size of a field as a host budget; 0 without a configuration.
uint32_t Budget(int32_t gcConfig::*field) {
    const gcConfig* config = gcConfig::Get();
    const int32_t size = config ? config->*field : 0;
    // A negative size counts as 0. Without the test the cast would turn -1 into a budget of about
    // 4 GB.
    return size > 0 ? cHostBudget(static_cast<uint32_t>(size)) : 0;
}

// The configured seconds of audio of a field at this build's rate, as a host budget.
uint32_t AudioBudget(int32_t gcConfig::*field) {
    // Without a configuration the budget is that of 0 seconds.
    const gcConfig* config = gcConfig::Get();
    return cHostBudget(gcConfig::GetAudioBytes(config ? config->*field : 0, gcConfig::GAME_PLATFORM));
}

}  // namespace

// Pools given a budget here get their size from the configuration, so that has to exist before a
// game is made. The cinematic pools get only names and receive their regions in CreateSlotRegions;
// the map pools wait for CreateMap, since their sizes depend on the map's preset.
gcGame::gcGame(cBase* owner)
    : cFactory(owner),
      m_gameVideoPool("Game Video", Budget(&gcConfig::m_nGameVideoSize), 0),
      m_gameAudioPool("Game Audio", AudioBudget(&gcConfig::m_nGameAudioSeconds), 0),
      m_loadingPool("Loading/Cinematic", Budget(&gcConfig::m_nLoadingPoolSize)),
      m_loadingVideoPool("Loading/Cinematic Video", Budget(&gcConfig::m_nLoadingVideoSize)),
      m_loadingAudioPool("Loading/Cinematic Audio", AudioBudget(&gcConfig::m_nLoadingAudioSeconds)),
      m_aCinematicPools{{"Cinematic[0]"}, {"Cinematic[1]"}},
      m_aCinematicVideoPools{{"CinematicVideo[0]"}, {"CinematicVideo[1]"}},
      m_aCinematicAudioPools{{"CinematicAudio[0]"}, {"CinematicAudio[1]"}},
      m_mapPool("Map"),
      m_mapAudioPool("Map Audio"),
      m_mapVideoPool("Map Video"),
      m_dynamicInstancesPool("Dynamic Instances", Budget(&gcConfig::m_nDynamicInstancesSize)) {
    for (int i = 0; i < NUM_EVENTS; ++i) {
        m_aEvents[i].SetOwner(this);
        m_aEvents[i].SetNamePointer(EVENT_NAMES[i]);
    }
    // One game exists at a time; Create and Reload delete the old one before they make the next.
    cASSERT(s_pGame == NULL);
    s_pGame = this;
    SetName("Game");
    SetGUID(cGUID(1, 1));
    SetOptions(GetOptions() & ~1u);
    RegisterPools();
    // Ends in ReleaseStreaming, so a new game starts with the loading pools reset and the
    // cinematic slots disabled.
    CreateSlotRegions();
    CreateGroups();
}

// The current map and the streamed packages go first and the groups after them. The pools are
// members and are destroyed only after this body, so their memory is still there while the objects
// in it are deleted.
gcGame::~gcGame() {
    gcMap::DeleteCurrent();
    ReleaseStreaming();
    DeleteGroups();
    // The slots' regions go before their parents', which then start afresh for their own report.
    for (int slot = 0; slot < NUM_CINEMATIC_SLOTS; ++slot) {
        m_aCinematicPools[slot].DestroyRegion();
        m_aCinematicVideoPools[slot].DestroyRegion();
        m_aCinematicAudioPools[slot].DestroyRegion();
    }
    m_loadingPool.GetAllocator()->Reset();
    m_loadingVideoPool.GetAllocator()->Reset();
    m_loadingAudioPool.GetAllocator()->Reset();
    // The pool this game lives in can outlast it and must not keep a pointer to it as factory. A
    // pool that already has another factory is left alone.
    if (cMemPool* pool = cMemPool::GetPool(this); pool && pool->GetFactory() == this)
        pool->SetFactory(nullptr);
    if (s_pGame == this) s_pGame = nullptr;
}

// The same video and audio keys are used under the game's own pool, the loading pool and each
// cinematic slot, so each of them offers its child pools in the same way.
cGUID gcGame::GetVideoKey() { return cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND); }
cGUID gcGame::GetAudioKey() {
    return cGUID(eSoundData::AUDIO_POOL_ID_FIRST, eSoundData::AUDIO_POOL_ID_SECOND);
}

void gcGame::RegisterPools() {
    // A game that lies in no pool skips the linking of its video and audio pools; their factory is
    // set all the same below.
    if (cMemPool* pool = cMemPool::GetPool(this)) {
        pool->SetFactory(this);
        pool->AddChild(GetVideoKey(), &m_gameVideoPool);
        pool->AddChild(GetAudioKey(), &m_gameAudioPool);
    }
    m_gameVideoPool.SetFactory(this);
    m_gameAudioPool.SetFactory(this);
    m_dynamicInstancesPool.SetFactory(this);
    m_loadingPool.AddChild(GetVideoKey(), &m_loadingVideoPool);
    m_loadingPool.AddChild(GetAudioKey(), &m_loadingAudioPool);
}

// Each slot's regions lie in the halves of their parents' regions: a parent and its slots are
// never in use together.
void gcGame::CreateSlotRegions() {
    // The two arrays run in parallel: index 0 is the main pool, 1 video and 2 audio. Each entry of
    // slots points at the first of the two slot pools of that kind.
    gcGamePool* parents[3] = {&m_loadingPool, &m_loadingVideoPool, &m_loadingAudioPool};
    gcGamePool* slots[3] = {m_aCinematicPools, m_aCinematicVideoPools, m_aCinematicAudioPools};
    for (int kind = 0; kind < 3; ++kind) {
        cMemAllocator* parent = parents[kind]->GetAllocator();
        uint8_t* start = parents[kind]->GetRegionStart();
        // The slots fill their regions at once: the parent's poisoned free memory is theirs now.
        if (start) cMEM_UNPOISON(start, parent->GetAllocatedSize());
        // A parent without a region leaves start null, and its slots then stay without regions
        // too.
        for (int slot = 0; slot < NUM_CINEMATIC_SLOTS && start; ++slot) {
            // The step to the next slot is what the allocator really took. With a parent limit of
            // 8 MB, slot 0 starts at offset 0 with 4 MB and slot 1 at offset 4 MB, provided the
            // first took exactly its half.
            slots[kind][slot].CreateRegion(parent->GetLimit() / 2, start);
            start += slots[kind][slot].GetAllocator()->GetAllocatedSize();
        }
    }
    for (int slot = 0; slot < NUM_CINEMATIC_SLOTS; ++slot) {
        m_aCinematicPools[slot].AddChild(GetVideoKey(), &m_aCinematicVideoPools[slot]);
        m_aCinematicPools[slot].AddChild(GetAudioKey(), &m_aCinematicAudioPools[slot]);
    }
    // Making the slot regions wrote over the parents' memory: the parents start afresh.
    ReleaseStreaming();
}

void gcGame::CreateGroups() { gcMakeGroups(GROUP_MAKERS, NUM_GROUPS, m_apGroups, this); }

// Hands out the member array itself, not a copy: writing through the result changes the game's own
// groups, although the method is const.
cGroup** gcGame::GetGroups(int& count) const {
    count = NUM_GROUPS;
    return const_cast<cGroup**>(m_apGroups);
}

gcGameSettings* gcGame::GetSettings() { return s_pGame ? &s_pGame->m_settings : nullptr; }

// The settings belong to the game and are initialized on both paths; callBase decides only about
// the factory part. Read passes false.
void gcGame::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cFactory::Initialize(pool, callBase);
    m_settings.Initialize(pool, false);
}

void gcGame::CopyFrom(const cBase*) { cASSERTFALSE("Not implemented"); }

// Visits the factory part first, then the game's own members: events and settings as owned
// children, handles as references. The result is that of the factory part alone. A new handle or
// owned member has to be added here, or visitors pass it by.
bool gcGame::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                     uint32_t options) {
    const bool result = cFactory::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    for (gcEvent& event : m_aEvents) visit.Child(&event);
    for (const VoiceOverDialog& dialog : m_aVoiceOverDialogs) visit.Reference(dialog.hDialog);
    for (const cHandleT<cObject>& dialog : m_ahDialogs) visit.Reference(dialog);
    visit.Child(&m_settings);
    visit.Reference(m_hSystemMessages);
    visit.Reference(m_hConnectionErrors);
    visit.Reference(m_hCursorSprite);
    for (int i = 0; i < m_cameraEffects.GetSize(); ++i) visit.Reference(m_cameraEffects[i]);
    return result;
}

// -- Record ---------------------------------------------------------------------------------------

namespace {

// The events in the order the record stores them (26 and 39/40 stand apart), event 41 after the
// camera effects.
constexpr int EVENT_ORDER[gcGame::NUM_EVENTS - 1] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 27, 28, 29, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 39,
};

// The first version whose record holds event i.
uint32_t EventVersion(int i) {
    // Events that match no test below are in the record from the oldest accepted version on. A
    // version 32 record therefore holds event 13, but not 6 to 11, 19, 20, 37 or 41.
    if (i >= 6 && i <= 11) return 33;
    if (i == 13) return 32;
    if (i == 19 || i == 20) return 34;
    if (i == 37) return 35;
    if (i == 41) return 36;
    return gcGame::OLDEST;
}

}  // namespace

#if !defined(KG_FINAL)
// The stream has no marks between members, so ReadMembers has to take them in exactly this order.
// A member added here needs a higher VERSION and a version test on the reading side.
void gcGame::WriteMembers(cWriteBlock& block) const {
    block << m_maps << m_firstMapGUID << m_spareGUID << m_defaultLoadingScreenGUID << m_loadingScreens;
    block << m_hSystemMessages << m_hConnectionErrors;
    for (const VoiceOverDialog& dialog : m_aVoiceOverDialogs) block << dialog.hDialog << dialog.nValue;
    for (const cHandleT<cObject>& dialog : m_ahDialogs) block << dialog;
    block << m_hCursorSprite << m_settings;
    for (int i : EVENT_ORDER) block << m_aEvents[i];
    block << m_cameraEffects << m_aEvents[EVENT_STORAGEDEVICECHANGED];
}

void gcGame::Write(cFile& file) const {
    // The block is opened before the factory part is written, so the version stands ahead of
    // everything that Read has to judge by it.
    cWriteBlock block(file, VERSION);
    cFactory::Write(file);
    WriteGroups(block);
    WriteMembers(block);
    block.End();
}
#endif

void gcGame::ReadEvent(cReadBlock& block, int i) {
    // An event newer than the record takes nothing from the stream and keeps its present state, so
    // the following members stay aligned.
    if (block.GetVersion() >= EventVersion(i)) block >> m_aEvents[i];
}

bool gcGame::ReadMembers(cReadBlock& block, cMemPool* pool) {
    // A failure in the groups does not stop the reading of the members; it is kept and joined with
    // the block's own state at the end.
    bool ok = ReadGroups(block, pool);
    block >> m_maps >> m_firstMapGUID;
    // Older records go straight from the first map to the default loading screen. Reading this
    // GUID from them would shift each later member.
    if (block.GetVersion() >= 31) block >> m_spareGUID;
    block >> m_defaultLoadingScreenGUID >> m_loadingScreens >> m_hSystemMessages >> m_hConnectionErrors;
    for (VoiceOverDialog& dialog : m_aVoiceOverDialogs) {
        block >> dialog.hDialog >> dialog.nValue;
        gcUILayer::KeepDialog(dialog.hDialog);
    }
    for (cHandleT<cObject>& dialog : m_ahDialogs) {
        block >> dialog;
        gcUILayer::KeepDialog(dialog);
    }
    block >> m_hCursorSprite >> m_settings;
    for (int i : EVENT_ORDER) ReadEvent(block, i);
    block >> m_cameraEffects;
    ReadEvent(block, EVENT_STORAGEDEVICECHANGED);
    return ok && !block.HasFailed();
}

bool gcGame::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // A record older than OLDEST is refused before the factory part is touched, as the second test
    // runs only when the first holds.
    bool ok = block.IsVersion(OLDEST) && cFactory::Read(file, pool);
    if (ok) {
        // The loader's game job reads the game while nothing else runs.
        if (!gcBackgroundLoader::IsGameJobRunning()) {
            // Outside the loader's job a map or a streamed package may still be alive. Both go
            // before the members are replaced by those of the record.
            gcMap::DeleteCurrent();
            ReleaseStreaming();
        }
        ok = ReadMembers(block, pool);
    }
    // The failure is reported while the block is still open. End follows on success and failure
    // alike, and Initialize runs only on members that were read completely.
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

// -- Calls ----------------------------------------------------------------------------------------

float gcGame::RaiseEvent(int i, float param1) {
    // A number outside the table raises nothing and gives 0, so callers need not check it. The
    // parameter travels in the script frame; the event parameters stay at their defaults.
    if (i < 0 || i >= NUM_EVENTS) return 0.0f;
    gcEventParams params;
    gcScriptFrame frame(param1);
    return m_aEvents[i].Raise(params, frame);
}

// Turns polled states into events: two controller samples without a parameter, then one event for
// each user whose status 5 is set, with the user's number as parameter.
void gcGame::Update(cTime) {
    if (gcControllerInput::Sample(9, 14, -1) != 0.0f) RaiseEvent(EVENT_CONTROLLERCHANGED);
    if (gcControllerInput::Sample(14, 14, -1) != 0.0f) RaiseEvent(EVENT_CONTROLLERBATTERYLOW);
    for (int user = 0; user < eUser::EUSER_MAX_USERS; ++user) {
        if (gcGetUserStatus(5, user) == 0.0f) continue;
        RaiseEvent(EVENT_CONSOLEUSERCHANGED, static_cast<float>(user));
        // The statuses are cleared after the event, so its handlers run before they are taken
        // back, and a change is not carried into the next update.
        eUser::SetStatus5(user, false);
        eUser::SetStatus3(user, false);
    }
}

gcEnumerationEntryRef& gcGame::GetSystemMessage(gcEnumerationEntryRef& out, int index) {
    // Cleared first, so each early return and each failed lookup gives the caller an empty entry
    // instead of an old one.
    out.Clear();
    const gcEnumeration* messages = nullptr;
    if (!s_pGame) return out;
    if (gcBackgroundLoader::IsGameJobRunning()) {
        // While the loader's game job runs, the game's members are being read and its own handle
        // cannot be relied on. The messages are then looked up by GUID in the factory of the
        // loading pool.
        const cFactory* factory = s_pGame->m_loadingPool.GetFactory();
        cObject* found = factory ? factory->FindObject(gcEnumeration::Type(), cGUID(1, 2), false) : nullptr;
        messages = found ? static_cast<const gcEnumeration*>(found) : nullptr;
    } else {
        messages = s_pGame->m_hSystemMessages.Get();
    }
    // The index comes from data: one outside the enumeration names nothing.
    if (messages && index >= 0 && index < messages->GetNumEntries()) out = messages->GetEntry(index);
    return out;
}

// Gives the position of the first match, so a map listed twice is known by its lower index. An
// invalid GUID gives -1 without a search.
int gcGame::GetMapIndex(const cGUID& guid) const {
    if (!guid.IsValid()) return -1;
    for (int i = 0; i < m_maps.GetSize(); ++i)
        if (m_maps[i] == guid) return i;
    return -1;
}

// Only records the request; RunPass picks it up on its next pass. A later request replaces an
// earlier one completely, which is why the region set is put back to -1 here.
uint32_t gcGame::SetNextMapToLoad(const cGUID& map, const cGUID& loadingScreen, const cGUID* regions,
                                  uint32_t instanceId) {
    cLogInfo("Game:SetNextMapToLoad[NewInstanceId=%08x, CurrentInstanceId=%08x]", instanceId,
             m_request.nInstanceId);
    m_request.mapGUID = map;
    m_request.loadingScreenGUID = loadingScreen;
    for (int i = 0; i < 2; ++i) m_request.aRegions[i] = regions ? regions[i] : cGUID();
    m_request.nRegionSetGroup = -1;
    m_request.nRegionSet = -1;
    // An instance id of 0 asks for a new one. Setting the lowest bit keeps the random number from
    // being 0: 0x10 becomes 0x11.
    m_request.nInstanceId = instanceId ? instanceId : (cRand() | 1u);
    return m_request.nInstanceId;
}

uint32_t gcGame::SetNextMapAndRegionSet(const cGUID& map, const cGUID& loadingScreen, int regionSetGroup,
                                        int regionSet) {
    m_request.mapGUID = map;
    m_request.loadingScreenGUID = loadingScreen;
    // The region set takes the place of single regions, so any left from an earlier request are
    // emptied.
    m_request.aRegions[0] = m_request.aRegions[1] = cGUID();
    m_request.nRegionSetGroup = regionSetGroup;
    m_request.nRegionSet = regionSet;
    m_request.nInstanceId = cRand() | 1u;
    return m_request.nInstanceId;
}

void gcGame::RaiseMapEnded() {
    RaiseEvent(EVENT_MAPENDED);
    // The requests are dropped after the handlers have run, so those still present when the
    // handlers finish go as well.
    m_settings.ClearRequests();
}

namespace {

bool Lists(const cArray<cGUID>& list, const cGUID& guid) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == guid) return true;
    return false;
}

}  // namespace

bool gcGame::IsMapMissing(const cGUID& guid) const { return !Lists(m_maps, guid); }
// False for the first map and also for a map that is not listed, so it is not the opposite of
// IsMapMissing.
bool gcGame::IsOtherMap(const cGUID& guid) const { return Lists(m_maps, guid) && !(guid == m_firstMapGUID); }
bool gcGame::IsLoadingScreenMissing(const cGUID& guid) const { return !Lists(m_loadingScreens, guid); }
bool gcGame::IsOtherLoadingScreen(const cGUID& guid) const {
    return Lists(m_loadingScreens, guid) && !(guid == m_defaultLoadingScreenGUID);
}

// An unlisted first map becomes the invalid GUID, for which GetMapIndex gives -1 and LoadMap gives
// null.
void gcGame::ValidateFirstMap() {
    if (IsMapMissing(m_firstMapGUID)) m_firstMapGUID = cGUID();
}

void gcGame::ValidateDefaultLoadingScreen() {
    if (IsLoadingScreenMissing(m_defaultLoadingScreenGUID)) m_defaultLoadingScreenGUID = cGUID();
}

// -- Streaming ------------------------------------------------------------------------------------

void gcGame::ReleaseStreaming() {
    // The packages and the loading screen are deleted before the allocators are reset, because
    // their destructors still need the memory they lie in.
    for (int slot = 0; slot < NUM_CINEMATIC_SLOTS; ++slot) gcStreamedCinematic::Delete(slot);
    delete gcLoadingScreen::Get();
    m_loadingPool.GetAllocator()->Reset();
    m_loadingVideoPool.GetAllocator()->Reset();
    m_loadingAudioPool.GetAllocator()->Reset();
    // The slots lie in the same memory as the loading pools reset above. They stay disabled until
    // PrepareCinematicSlot turns the arrangement round, so that only one side allocates.
    for (int slot = 0; slot < NUM_CINEMATIC_SLOTS; ++slot) {
        m_aCinematicPools[slot].GetAllocator()->SetEnabled(false);
        m_aCinematicVideoPools[slot].GetAllocator()->SetEnabled(false);
        m_aCinematicAudioPools[slot].GetAllocator()->SetEnabled(false);
    }
}

cMemPool* gcGame::PrepareCinematicSlot() {
    const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    // A loading screen lies in the loading pool, whose memory the slots share, so it has to go
    // before a slot is used. A current package that is not double buffered is released as well; a
    // double buffered one may stay in its slot while the next is loaded.
    if (gcLoadingScreen::Get() || (current && !current->IsDoubleBuffered())) ReleaseStreaming();
    m_loadingPool.GetAllocator()->SetEnabled(false);
    m_loadingVideoPool.GetAllocator()->SetEnabled(false);
    m_loadingAudioPool.GetAllocator()->SetEnabled(false);
    // The slot a new package enters: the one that is not current.
    const int slot = 1 - gcStreamedCinematic::GetCurrentSlot();
    // Only the slot about to be filled is reset. With slot 0 current, slot 1 is emptied and the
    // package in slot 0 keeps its memory.
    m_aCinematicPools[slot].GetAllocator()->Reset();
    m_aCinematicVideoPools[slot].GetAllocator()->Reset();
    m_aCinematicAudioPools[slot].GetAllocator()->Reset();
    return &m_aCinematicPools[slot];
}
