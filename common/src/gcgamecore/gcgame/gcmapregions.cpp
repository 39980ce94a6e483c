// The map's region sets, its two load slots and the region loader.
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cnewobject.h"
#include "ccore/cthread.h"
#include "eengine/erender/evideo.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "nwnetwork/nwconnection.h"

namespace {

// The command line's start options: two regions, or a group and set index.
cGUID s_aCommandLineRegions[gcMap::NUM_REGION_SLOTS];
// A value of -1 means that no such option is pending. LoadMapContent uses the options once and
// resets them.
int s_nCommandLineGroup = -1;
int s_nCommandLineSet = -1;

const char* FormatGUID(const cGUID& guid, char (&text)[CGUID_TEXT_SIZE]) { return guid.Format(text); }

}  // namespace

void gcMap::SetCommandLineRegions(const cGUID* pair, int group, int set) {
    // A null pair clears both regions, so a start by group and set is not overruled by regions
    // left from an earlier call.
    for (int i = 0; i < NUM_REGION_SLOTS; ++i) s_aCommandLineRegions[i] = pair ? pair[i] : cGUID();
    s_nCommandLineGroup = group;
    s_nCommandLineSet = set;
}

// -- Region sets ----------------------------------------------------------------------------------

gcRegionSetGroup* gcMap::GetRegionSetGroup(int index) const {
    // An index out of range gives null, as an empty entry does, so callers need a single test.
    return index >= 0 && index < m_regionSetGroups.GetSize() ? m_regionSetGroups.GetAt(index) : nullptr;
}

gcRegionSet* gcMap::GetRegionSet(int group, int set) const {
    const gcRegionSetGroup* g = GetRegionSetGroup(group);
    return g ? g->GetSet(set) : nullptr;
}

// The outputs are written only on success, and the first group that knows the id wins. Callers set
// both to -1 beforehand.
bool gcMap::FindRegionSetById(int32_t id, int* group, int* set) const {
    for (int g = 0; g < m_regionSetGroups.GetSize(); ++g) {
        const int s = m_regionSetGroups[g] ? m_regionSetGroups[g]->FindSet(id) : -1;
        if (s < 0) continue;
        *group = g;
        *set = s;
        return true;
    }
    return false;
}

bool gcMap::FindRegionSetByRegions(const cGUID* pair, int* group, int* set) const {
    for (int g = 0; g < m_regionSetGroups.GetSize(); ++g) {
        const int s = m_regionSetGroups[g] ? m_regionSetGroups[g]->FindSetWithRegions(pair) : -1;
        if (s < 0) continue;
        *group = g;
        *set = s;
        return true;
    }
    return false;
}

bool gcMap::IsRegionInAnySet(const cGUID& guid) const {
    for (int g = 0; g < m_regionSetGroups.GetSize(); ++g) {
        const gcRegionSetGroup* group = m_regionSetGroups[g];
        for (int s = 0; group && s < group->GetNumSets(); ++s) {
            const gcRegionSet* set = group->GetSet(s);
            // Either position in the set counts, whatever slot the region would be loaded into.
            if (set && (set->GetRegion(0) == guid || set->GetRegion(1) == guid)) return true;
        }
    }
    return false;
}

bool gcMap::IsRegionLoaded(const cGUID& guid) const {
    // An invalid GUID stands for an empty slot and counts as loaded when at least one slot is
    // empty.
    for (const gcRegion* region : m_pLoadedRegions)
        if (region ? region->GetGUID() == guid : !guid.IsValid()) return true;
    return false;
}

bool gcMap::IsRegionSetLoaded(int32_t id) const {
    int group = -1, set = -1;
    if (!FindRegionSetById(id, &group, &set)) return false;
    const gcRegionSet* s = GetRegionSet(group, set);
    // Slots may be swapped against the set. A set of region A and an invalid GUID is loaded when A
    // sits in one slot and the other is empty.
    return IsRegionLoaded(s->GetRegion(0)) && IsRegionLoaded(s->GetRegion(1));
}

void gcMap::DescribeRegionSet(int32_t id, char* out, int size) const {
    int group = -1, set = -1;
    if (!FindRegionSetById(id, &group, &set)) {
        std::snprintf(out, static_cast<size_t>(size), "???");
        return;
    }
    char name[256];
    GetRegionSet(group, set)->Describe(name, sizeof(name));
    // Both texts are cut to their buffers: the set's description to 255 characters, the joined
    // result to size - 1.
    std::snprintf(out, static_cast<size_t>(size), "%s: %s", GetRegionSetGroup(group)->GetName(), name);
}

void gcMap::CheckInitialRegionSet() {
    int group = -1, set = -1;
    // An id that no group knows becomes 0, so LoadMapContent does not keep looking for a set that
    // has gone.
    if (!FindRegionSetById(m_nInitialRegionSet, &group, &set)) m_nInitialRegionSet = 0;
}

// -- Slots ----------------------------------------------------------------------------------------

gcRegion* gcMap::CreateRegion(const cGUID& guid, int slot, bool store) {
    const bool inRange = slot >= 0 && slot < NUM_REGION_SLOTS;
    cASSERTEXPR(inRange, "( nSlot >= 0 ) && ( nSlot < MAX_LOADEDREGIONS )", nullptr);
    cASSERTEXPR(m_pWorld != nullptr, "m_pWorld != NULL", nullptr);
    if (!inRange || !m_pWorld) return nullptr;
    // The slot is emptied first, so its former region is gone even when the steps below make no
    // new one.
    UnloadRegion(slot);
    // A slot without memory makes no region.
    if (!m_aRegionPools[slot].GetRegionStart()) return nullptr;
    // The region is built inside its slot's own pool. That pool is reset as a whole on unload, so
    // nothing that must outlive the region may be allocated there.
    auto* region = static_cast<gcRegion*>(cNewObject<gcRegion>(&m_aRegionPools[slot], this));
    if (!region) return nullptr;
    region->SetGUID(guid);
    region->SetWorld(m_pWorld);
    // One mark bit per slot: MARK_SLOT0 for slot 0, the next bit for slot 1. UnloadRegion later
    // passes it to ReleaseMark.
    region->SetMark(MARK_SLOT0 << slot);
    // Without store the slot stays empty and the caller holds the region until it is placed, as
    // PlaceRegion does.
    if (store) m_pLoadedRegions[slot] = region;
    return region;
}

gcRegion* gcMap::LoadRegionIntoSlot(const cGUID& guid, int slot, bool store) {
    const bool inRange = slot >= 0 && slot < NUM_REGION_SLOTS;
    cASSERTEXPR(inRange, "( nSlot >= 0 ) && ( nSlot < MAX_LOADEDREGIONS )", nullptr);
    if (!inRange || !guid.IsValid()) return nullptr;
    // A region that is loaded already is returned as it is, even if it sits in the other slot;
    // nothing is moved or read again.
    if (gcRegion* loaded = FindLoadedRegion(guid)) return loaded;
    cFixedString path;
    cObject::BuildFilePath(path, gcRegion::Type(), guid, false, false);
    // Asked first: a failed open on the loader thread would count as a storage failure.
    gcRegion* region = cFileSystem::Exists(path.c_str()) ? CreateRegion(guid, slot, store) : nullptr;
    if (region && region->Load()) {
        region->ForEach(region->GetMark(), nullptr, nullptr, 0, 1);
        return region;
    }
    // Null when the file is missing or the slot has no memory, which delete accepts; otherwise the
    // region was made but its load failed.
    delete region;
    char text[CGUID_TEXT_SIZE];
    cLogError("Unable to load region: %s", FormatGUID(guid, text));
    return nullptr;
}

void gcMap::UnloadRegion(int slot) {
    gcRegion* region = GetLoadedRegion(slot);
    if (!region) return;
    // Indices of 31 and above have no send-mask bit: their state is always sent again.
    const int index = GetRegionIndex(region->GetGUID());
    // Region index n uses bit n + 1: index 0 gives 2, index 30 gives 0x80000000, and index 31
    // would shift the bit out of the word.
    if (index >= 0 && index < 31) gcNetGame::SetSendMask(0, 2u << index);
    // Copied now, because ReleaseMark needs it after the region has been deleted.
    const uint32_t mark = region->GetMark();
    region->RemoveFromWorld();
    delete region;
    m_pLoadedRegions[slot] = nullptr;
    // Must follow the delete: resetting the allocator reclaims the slot's memory in one go, and
    // the destructor still works on that memory.
    m_aRegionPools[slot].GetAllocator()->Reset();
    char name[32];
    // Gives the pool the same name as in the constructor: slot 0 is called "Region 1".
    std::snprintf(name, sizeof(name), "Region %i", slot + 1);
    m_aRegionPools[slot].SetName(name);
    // A map not yet handed over removes what is no longer referenced; after that, the slot's mark
    // decides what is released.
    if (HasMapFlags(MF_NOTHANDEDOVER))
        DeleteUnreferenced(false);
    else
        ReleaseMark(mark);
    gcEntityLayer::Get()->DestroyDynamicInPool(nullptr);
}

void gcMap::UnloadAllRegions() {
    for (int slot = 0; slot < NUM_REGION_SLOTS; ++slot) UnloadRegion(slot);
}

bool gcMap::RequireRegionMemory() const {
    // The other presets create no region memory, so a request is refused here, before any loaded
    // region is given up for it.
    if (m_preset == gcConfig::MRP_WITHREGIONS) return true;
    cLogError("Map [%s] has no region memory (preset [%i]): region request refused.", GetName(),
              static_cast<int>(m_preset));
    return false;
}

bool gcMap::LoadRegions(const cGUID* pair) {
    if (!RequireRegionMemory()) return false;
    UnloadAllRegions();
    bool ok = true;
    // Entry i goes into slot i and invalid entries leave their slot empty. A failure does not stop
    // the loop, so the second region still loads while the result turns false.
    for (int i = 0; i < NUM_REGION_SLOTS; ++i)
        if (pair[i].IsValid()) ok = LoadRegionIntoSlot(pair[i], i, true) != nullptr && ok;
    return ok;
}

bool gcMap::LoadRegionSet(int group, int set) {
    const gcRegionSet* s = GetRegionSet(group, set);
    if (!s) {
        cLogError("LoadRegionSet: Failed to load region set [%i]", set);
        return false;
    }
    return LoadRegions(s->m_aRegions);
}

gcRegion* gcMap::FindLoadedRegion(const cGUID& guid) const {
    for (gcRegion* region : m_pLoadedRegions)
        if (region && region->GetGUID() == guid) return region;
    return nullptr;
}

gcRegion* gcMap::GetLoadedRegion(int slot) const {
    const bool inRange = slot >= 0 && slot < NUM_REGION_SLOTS;
    cASSERTEXPR(inRange, "( nSlot >= 0 ) && ( nSlot < MAX_LOADEDREGIONS )", nullptr);
    return inRange ? m_pLoadedRegions[slot] : nullptr;
}

int gcMap::GetSlotOfRegion(const gcRegion* region) const {
    // The null test keeps a null argument from matching an empty slot; it yields -1 instead.
    for (int slot = 0; region && slot < NUM_REGION_SLOTS; ++slot)
        if (m_pLoadedRegions[slot] == region) return slot;
    return -1;
}

void gcMap::ForgetRegion(const gcRegion* region) {
    const int slot = GetSlotOfRegion(region);
    // Just the slot's pointer is cleared. The region is neither deleted nor taken out of the
    // world.
    if (slot >= 0) m_pLoadedRegions[slot] = nullptr;
}

void gcMap::GetLoadedRegionGUIDs(cGUID* out) const {
    for (int slot = 0; slot < NUM_REGION_SLOTS; ++slot)
        out[slot] = m_pLoadedRegions[slot] ? m_pLoadedRegions[slot]->GetGUID() : cGUID();
}

void gcMap::GetRegionsToRestore(cGUID* out) const {
    bool taken[NUM_REGION_SLOTS] = {};
    for (int slot = 0; slot < NUM_REGION_SLOTS; ++slot) out[slot] = cGUID();
    // Pending regions take precedence over loaded ones. With A and B loaded and C pending for slot
    // 1, the result is A and C. An invalid pending entry claims no slot.
    for (int i = 0; i < m_nRegionsToLoad && i < m_nNumAvailableRegionSlots; ++i) {
        const int slot = m_anAvailableSlots[i];
        if (slot < 0 || slot >= NUM_REGION_SLOTS || !m_aRegionsToLoad[i].IsValid()) continue;
        out[slot] = m_aRegionsToLoad[i];
        taken[slot] = true;
    }
    for (int slot = 0; slot < NUM_REGION_SLOTS; ++slot)
        if (!taken[slot] && m_pLoadedRegions[slot]) out[slot] = m_pLoadedRegions[slot]->GetGUID();
}

void gcMap::DestroyRegion(gcRegion* region) { delete region; }

// -- The map's content ----------------------------------------------------------------------------

bool gcMap::LoadMapContent(uint32_t withRegions) {
    // Asked first: a failed open on the loader thread would count as a storage failure.
    if (!MapFileExists(GetGUID(), nullptr) || !cFactory::Load()) return false;
    ForEach(GetMark(), nullptr, nullptr, 0, 1);
    // Objects waiting in the batch are loaded to the end before any region is.
    if (s_nBatchCount > 0) {
        gcBackgroundLoader::Get().LoadObjects(s_nBatchCount, s_aBatch);
        gcBackgroundLoader::Get().WaitForRun();
    }
    if (!withRegions) return true;
    if (s_aCommandLineRegions[0].IsValid() || s_aCommandLineRegions[1].IsValid()) {
        const cGUID pair[NUM_REGION_SLOTS] = {s_aCommandLineRegions[0], s_aCommandLineRegions[1]};
        // Cleared before the load, so the options apply to one start and a later map falls back to
        // its initial set.
        s_aCommandLineRegions[0] = s_aCommandLineRegions[1] = cGUID();
        LoadRegions(pair);
    } else if (s_nCommandLineGroup >= 0 && s_nCommandLineSet >= 0) {
        const int group = s_nCommandLineGroup, set = s_nCommandLineSet;
        s_nCommandLineGroup = s_nCommandLineSet = -1;
        LoadRegionSet(group, set);
    } else {
        int group = -1, set = -1;
        if (FindRegionSetById(m_nInitialRegionSet, &group, &set)) LoadRegionSet(group, set);
    }
    // Regions that failed to load do not fail the map; its slots just stay empty.
    return true;
}

// -- Region loader --------------------------------------------------------------------------------

gcEvent* gcMap::Keep(gcEvent* event) { return event && !event->IsEmpty() ? event : nullptr; }

// Clearing the field before the event is raised keeps it from being raised twice, and a handler
// that starts a new request can store its events there.
gcEvent* gcMap::Take(gcEvent*& event) {
    gcEvent* taken = event;
    event = nullptr;
    return taken;
}

void gcMap::RaiseEvent(gcEvent* event) {
    if (!event) return;
    gcEventParams params;
    gcScriptFrame frame;
    event->Raise(params, frame);
}

void gcMap::SendLoadedState() {
    gcMsgLoadedState state(false);
    gcNetGame::SendToServer(nwConnection::RELIABLE_CHANNEL, state);
}

bool gcMap::LoadRegion(int group, int set, gcEvent* preLoad, gcEvent* postLoad, bool foreground, bool force) {
    const gcRegionSet* s = GetRegionSet(group, set);
    if (!s) {
        cLogError("LoadRegion: Invalid region set selected!");
        return false;
    }
    // With nothing pending, the request is prepared at once.
    if (m_nRegionsToLoad == 0) return PrepareRegionLoad(s->m_aRegions, preLoad, postLoad, foreground, force);
    // One request can wait at a time, so a newer one replaces an older one. The running job is
    // cancelled, and the waiting request starts when the current load completes.
    m_queued = {group, set, Keep(preLoad), Keep(postLoad)};
    SetMapFlags(MF_QUEUEDFOREGROUND, foreground);
    gcBackgroundLoader::Get().Cancel();
    cLogInfo("LoadRegion: Canceling region load");
    return true;
}

bool gcMap::PrepareRegionLoad(const cGUID* pair, gcEvent* preLoad, gcEvent* postLoad, bool foreground,
                              bool force) {
    if (!RequireRegionMemory()) return false;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (loader.IsBusy()) {
        cLogWarning("Waiting for previous region load, to load new regions...");
        loader.WaitForRun();
    }
    // The loader must be at rest by now, because this wipes the slot and region lists that a
    // running request works from.
    ResetLoadState();
    for (int slot = 0; slot < NUM_REGION_SLOTS; ++slot) {
        const gcRegion* region = m_pLoadedRegions[slot];
        // A slot is free to use when it is empty or holds a region that the new pair does not
        // want. With force, every slot qualifies.
        if (force || !region || (region->GetGUID() != pair[0] && region->GetGUID() != pair[1]))
            m_anAvailableSlots[m_nNumAvailableRegionSlots++] = slot;
    }
    // An invalid GUID counts as an entry, because it asks for a slot to be emptied. With A and B
    // loaded, the pair A and C yields C for B's slot; the pair A and nothing yields a null entry
    // for that slot.
    for (int j = 0; j < NUM_REGION_SLOTS; ++j)
        if (!pair[j].IsValid() || (IsRegionInAnySet(pair[j]) && (force || !IsRegionLoaded(pair[j]))))
            m_aRegionsToLoad[m_nRegionsToLoad++] = pair[j];
    // False also means that the wanted regions are in place already. The server is told at once,
    // as no load will follow to report it, and the passed events are not raised.
    if (m_nRegionsToLoad == 0) {
        SendLoadedState();
        return false;
    }
    m_pPreLoad = Keep(preLoad);
    m_pPostLoad = Keep(postLoad);
    // Two regions go through FinishRegionLoad in one blocking pass. A single one is spread over
    // several updates, unless the caller asks for the foreground.
    if (m_nRegionsToLoad > 1 || foreground) {
        cLogInfo("Loading [%i] regions in the foreground", static_cast<int>(m_nRegionsToLoad));
        SetMapFlags(MF_FOREGROUNDLOAD, true);
    }
    return true;
}

// Clears the lists but not the kept events, since both completion paths raise the post-load event
// after this call.
void gcMap::ResetLoadState() {
    m_nRegionsToLoad = 0;
    m_nNumAvailableRegionSlots = 0;
    for (int i = 0; i < NUM_REGION_SLOTS; ++i) {
        m_aRegionsToLoad[i] = cGUID();
        m_anAvailableSlots[i] = -1;
    }
}

// Visibility and memory are given up separately: StepRegionLoad calls this one update before
// UnloadAvailable deletes the same regions.
void gcMap::RemoveAvailableFromWorld() {
    for (int i = 0; i < m_nNumAvailableRegionSlots; ++i)
        if (gcRegion* region = m_pLoadedRegions[m_anAvailableSlots[i]]) region->RemoveFromWorld();
}

void gcMap::UnloadAvailable() {
    for (int i = 0; i < m_nNumAvailableRegionSlots; ++i) {
        const int slot = m_anAvailableSlots[i];
        gcRegion* region = m_pLoadedRegions[slot];
        if (!region) continue;
        // Needs the region alive for its mark and the pool still filled, so it comes before
        // UnloadRegion.
        OnPoolReset(&m_aRegionPools[slot], region->GetMark());
        UnloadRegion(slot);
    }
}

void gcMap::PlaceRegion(gcRegion* region, int slot) {
    m_pLoadedRegions[slot] = region;
    region->AddToWorld();
    cLogInfo("Region [%s] now visible.", region->GetName());
}

void gcMap::UpdateRegionLoad() {
    // Handles exactly one pending region; pairs are left to FinishRegionLoad.
    if (m_nRegionsToLoad != 1 || HasMapFlags(MF_HOLDSREGIONS)) return;
    SetMapFlags(MF_REGIONLOADING, true);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    if (!loader.IsIdle()) {
        loader.CountFrame();
        return;
    }
    const int slot = m_anAvailableSlots[0];
    // The loader keeps its results by job entry: a single region is entry 0.
    gcRegion* result = loader.TakeRegionResult(0);
    // Without a result, the step function either does the next piece of work or, by returning
    // true, declares the request done with no region to place.
    if (!result && !StepRegionLoad(loader, slot)) return;
    if (result) {
        if (!loader.IsReported())
            cLogInfo("Region [%s] loaded in [%i/%i] frames.", result->GetName(),
                     static_cast<int>(loader.GetFrameCounter()), REPORTED_FRAMES);
        PlaceRegion(result, slot);
    }
    CompleteRegionLoad();
}

bool gcMap::StepRegionLoad(gcBackgroundLoader& loader, int slot) {
    // The request's own job starts at counter 2 at the earliest. A failure seen before that stems
    // from an earlier job, so it is cleared and the steps go on.
    if (loader.HasFailed()) {
        loader.ClearFailed();
        // A failed job completes the request with the slot left empty; it is not started again.
        if (loader.GetFrameCounter() < 2) return false;
        // Dropped so that CompleteRegionLoad does not announce a region that never arrived.
        m_pPostLoad = nullptr;
        return true;
    }
    // The frame counter doubles as the step number: 0 hides the old regions, 1 raises the pre-load
    // event and unloads them, and from 2 on the job is started. While the job runs,
    // UpdateRegionLoad goes on counting.
    switch (loader.GetFrameCounter()) {
        case 0:
            RemoveAvailableFromWorld();
            loader.CountFrame();
            return false;
        case 1:
            RaiseEvent(Take(m_pPreLoad));
            UnloadAvailable();
            loader.CountFrame();
            return false;
        default:
            // A null entry has nothing to load: its slot is empty now.
            if (!m_aRegionsToLoad[0].IsValid()) return true;
            cLogInfo("Region now loading....");
            loader.LoadRegion(m_aRegionsToLoad[0], slot);
            return false;
    }
}

void gcMap::CompleteRegionLoad() {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // Read before ResetLoadState, which overwrites the list with -1.
    const int slot = m_anAvailableSlots[0];
    SendLoadedState();
    ResetLoadState();
    // Takes and deletes results nobody placed, so they cannot be mistaken for the next request's.
    // Null results are harmless here.
    for (int i = 0; i < NUM_REGION_SLOTS; ++i) gcMap::DestroyRegion(loader.TakeRegionResult(i));
    loader.ClearFrameCounter();
    // Lowered before the events below, so a handler sees the load as finished and may ask for
    // another region.
    SetMapFlags(MF_REGIONLOADING, false);
    if (gcRegion* region = slot >= 0 ? m_pLoadedRegions[slot] : nullptr) region->RaiseLoaded();
    RaiseEvent(Take(m_pPostLoad));
    // Comes last, since the waiting request fills the lists and flags that were just reset.
    RunQueuedRegionRequest();
}

void gcMap::FinishRegionLoad(bool force, bool raiseEvents) {
    if (m_nRegionsToLoad == 0) return;
    // A foreground request runs now. So does a pair of regions, unless MF_HOLDSFOREGROUND delays
    // it; force overrides both tests.
    const bool now =
        HasMapFlags(MF_FOREGROUNDLOAD) || (m_nRegionsToLoad >= 2 && !HasMapFlags(MF_HOLDSFOREGROUND));
    if (!force && !now) return;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.WaitForRun();
    if (raiseEvents) RaiseEvent(Take(m_pPreLoad));
    eVideo::ResetFrame();
    RemoveAvailableFromWorld();
    UnloadAvailable();
    LoadObjectsNow();
    cASSERTEXPR(m_nNumAvailableRegionSlots >= m_nRegionsToLoad,
                "m_nNumAvailableRegionSlots >= m_nRegionsToLoad", nullptr);
    // A slot of -1 marks an entry with nothing to load. For a null entry and region C with slots 0
    // and 1 free, the array becomes -1 and 1, and slot 0 just stays empty.
    int slots[NUM_REGION_SLOTS] = {-1, -1};
    for (int i = 0; i < m_nRegionsToLoad && i < m_nNumAvailableRegionSlots; ++i)
        slots[i] = m_aRegionsToLoad[i].IsValid() ? m_anAvailableSlots[i] : -1;
    loader.LoadRegionSet(m_aRegionsToLoad[0], slots[0], m_aRegionsToLoad[1], slots[1]);
    // Without a valid region there is nothing to wait for, so the wait loop is not shown.
    if (m_aRegionsToLoad[0].IsValid() || m_aRegionsToLoad[1].IsValid()) RunForegroundWait();
    loader.WaitForRun();
    gcRegion* placed[NUM_REGION_SLOTS] = {};
    for (int i = 0; i < NUM_REGION_SLOTS; ++i) {
        if (slots[i] < 0) continue;
        // Results are kept by job entry, not by slot: i picks the result and slots[i] the place it
        // goes to.
        gcRegion* region = loader.TakeRegionResult(i);
        if (!region) continue;
        cASSERTEXPR(m_pLoadedRegions[slots[i]] == nullptr, "m_pLoadedRegions[ nSlot ] == NULL", nullptr);
        PlaceRegion(region, slots[i]);
        placed[i] = region;
    }
    ResetLoadState();
    for (int i = 0; i < NUM_REGION_SLOTS; ++i) gcMap::DestroyRegion(loader.TakeRegionResult(i));
    loader.ClearFrameCounter();
    // A failure left standing would be picked up by StepRegionLoad during the next request.
    loader.ClearFailed();
    SetMapFlags(MF_FOREGROUNDLOAD, false);
    if (raiseEvents) {
        // Handlers of the first region may unload the second. The address is looked up in the
        // slots before it is used, so a deleted region is not touched.
        for (gcRegion* region : placed)
            if (region && GetSlotOfRegion(region) >= 0) region->RaiseLoaded();
        RaiseEvent(Take(m_pPostLoad));
    }
    SendLoadedState();
    RunQueuedRegionRequest();
}

void gcMap::RunForegroundWait() {
    gcGame* game = gcGame::Get();
    gcUIDialog* dialog =
        game ? gcUILayer::GetGlobal().AsDialog(game->m_ahDialogs[gcGame::DIALOG_REGIONLOAD].Get()) : nullptr;
    // The loop works through a pointer to this local, so wait has to outlive it. Without a game,
    // the dialog is null.
    gcRegionLoadWait wait;
    gcUIFullscreenRenderLoop<gcRegionLoadWait> loop(&wait, dialog);
    ::RunFrameLoop(&loop);
}

// The kept events are plain pointers that survive across updates, so this has to be called before
// an event that may be among them is destroyed. One event can sit in several fields, and each
// match is cleared.
void gcMap::ForgetRegionLoadEvents(const gcEvent* event) {
    if (!event) return;
    for (gcEvent** kept : {&m_pPreLoad, &m_pPostLoad, &m_queued.pPreLoad, &m_queued.pPostLoad})
        if (*kept == event) *kept = nullptr;
}

void gcMap::RunQueuedRegionRequest() {
    if (m_queued.nGroup < 0 || m_queued.nSet < 0) return;
    // Copied and reset before the call, because LoadRegion may itself store a new request in
    // m_queued.
    const LoadRequest queued = m_queued;
    const bool foreground = HasMapFlags(MF_QUEUEDFOREGROUND);
    m_queued = LoadRequest();
    SetMapFlags(MF_QUEUEDFOREGROUND, false);
    LoadRegion(queued.nGroup, queued.nSet, queued.pPreLoad, queued.pPostLoad, foreground, false);
}
