/*
 * Carries what maps and regions share: versioned loading, entry into and exit from the world,
 * replicated state and the lookup of streamed cinematics. Derived classes supply their content
 * through GetGroups, and the code here finds a group by its object type and walks it in order.
 * Trigger and timer state is matched by that order alone on reading. SetWorld has to come before
 * AddToWorld, which hands the stored world to rooms and entities, and RemoveFromWorld has to come
 * before destruction.
 */
#include "gcgamecore/gcgame/gcregionbase.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroomset.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstaticinstance.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcnet/gcreplication.h"

cCLASS_TYPE(gcRegionBase, "Region Base", 179, cFactory);

namespace {

// Each object of the group, in group order.
template <class T, class F>
void ForEachIn(cGroup* group, F&& f) {
    // A null group gives no iterations, so callers pass FindOwnGroup's result unchecked. The next
    // object is fetched after the callback has run, so the callback must not remove or delete the
    // current one.
    for (cObject* object = group ? group->GetFirst() : nullptr; object; object = group->GetNext(object))
        f(*static_cast<T*>(object));
}

// A timer's running bit and duration, through the writer or a run of it.
template <class Out>
void WriteTimerHead(Out& out, const gcTimer& timer) {
    // ReplicateTimers reads these two in the same order, then the elapsed time, so a change of
    // order or width here has to be made in the reader too.
    out.TransferBool(timer.IsRunning());
    out.TransferS(timer.GetDuration().GetTicks(), 32, true);
}

}  // namespace

gcRegionBase::gcRegionBase(cBase* owner) : cFactory(owner) {}

gcRegionBase::~gcRegionBase() {
    // The region has to be out of the world by now: leaving it needs the groups, which the derived
    // destructor may already have deleted.
    cASSERTEXPR(!IsAddedWorld(), "!IsAddedWorld( )", nullptr);
    gcStreamedCinematic::OnRegionUnloaded(this);
}

#if !defined(KG_FINAL)
void gcRegionBase::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cFactory::Write(file);
    WriteGroups(block);
    block << m_hRoomSet << m_hRoomSetLink << m_configGroups;
    block.End();
}
#endif

bool gcRegionBase::ReadConfigGroups(cReadBlock& block, cMemPool* pool) {
    if (block.GetVersion() >= 6) return cStreamRead(block, m_configGroups);
    // Older files hold one bare list: it becomes the group "Main".
    m_configGroups.SetSize(1);
    auto* group = static_cast<gcStreamedCinematicConfigGroup*>(
        cNewObject<gcStreamedCinematicConfigGroup>(pool ? pool : cMemPool::GetGlobal(), this));
    if (!group) return false;
    group->SetName("Main");
    m_configGroups.SetAt(0, group);
    return cStreamRead(block, group->m_configs);
}

bool gcRegionBase::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cFactory::Read(file, pool);
    if (ok) {
        cLogInfo("Loading %s: [%s]", GetType()->GetDisplayName(), GetName());
        ok = ReadGroups(block, pool);
        // What follows the groups depends on the version. Version 3 has an obsolete list and no
        // handles, version 4 adds the room set, version 5 the link, and version 6 turns the bare
        // configuration list into groups. A version 5 file is thus read as groups, room set, link,
        // bare list.
        if (block.GetVersion() >= 4) block >> m_hRoomSet;
        if (block.GetVersion() >= 5) block >> m_hRoomSetLink;
        if (eRoomSet* rooms = GetRoomSet()) rooms->SetRoomEnvironment(m_hRoomSetLink);
        if (block.GetVersion() == 3) {
            // An obsolete list of owned objects.
            cBaseArray<cBase> obsolete(this);
            // The call stands left of ok so that it runs even after an earlier failure; the other
            // way round, short-circuiting would skip it. The configuration read below is written
            // the same way.
            ok = cStreamRead(block, obsolete) && ok;
        }
        ok = ReadConfigGroups(block, pool) && ok && !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    return ok;
}

bool gcRegionBase::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                           uint32_t options) {
    const bool result = cFactory::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < m_configGroups.GetSize(); ++i) visit.Child(m_configGroups[i]);
    visit.Reference(m_hRoomSet);
    visit.Reference(m_hRoomSetLink);
    return result;
}

void gcRegionBase::CopyFrom(const cBase*) { cASSERTFALSE("Not implemented"); }

void gcRegionBase::OnPoolReset(cMemPool* pool, uint32_t mask) {
    for (int slot = 0; slot < gcStreamedCinematic::NUM_SLOTS; ++slot) {
        gcStreamedCinematic* package = gcStreamedCinematic::GetSlot(slot);
        // The test is on the package's owner, not on the package: if the owner lies in the pool
        // being reset, the unloading is reported while that region still exists, before the base
        // handles the reset.
        if (package && cMemPool::Contains(package->GetOwner(), pool, mask))
            gcStreamedCinematic::OnRegionUnloaded(package->GetOwnerRegion());
    }
    cFactory::OnPoolReset(pool, mask);
}

cGroup** gcRegionBase::GetGroups(int& count) const {
    count = 0;
    return nullptr;
}

void gcRegionBase::SetWorld(eWorld* world) {
    cASSERTEXPR(m_pWorld == nullptr, "m_pWorld == NULL", nullptr);
    // Where the assert does not stop the program, the first world stays and a second call changes
    // nothing.
    if (!m_pWorld) m_pWorld = world;
}

eRoomSet* gcRegionBase::GetRoomSet() const { return m_hRoomSet.Get(); }

// Type pointers are compared for equality, so a group declared for a base or derived type is not
// found. Of two groups with the same type, the first in table order is returned.
cGroup* gcRegionBase::FindOwnGroup(const cType* type) const {
    int count = 0;
    cGroup** groups = GetGroups(count);
    for (int i = 0; groups && i < count; ++i)
        if (groups[i] && groups[i]->GetObjectType() == type) return groups[i];
    return nullptr;
}

cMemPool* gcRegionBase::GetContentPool() const { return cMemPool::GetPool(this); }

// -- World ----------------------------------------------------------------------------------------

void gcRegionBase::SetInWorld(bool inWorld) {
    ForEachIn<gcStaticInstance>(FindOwnGroup(gcStaticInstance::Type()),
                                [&](gcStaticInstance& instance) { instance.SetInWorld(inWorld); });
}

bool gcRegionBase::AddToWorld() {
    // A second call changes nothing and returns false; otherwise it would put the triggers back to
    // their initial activity.
    if (IsAddedWorld()) return false;
    m_nRegionFlags |= RF_ADDEDWORLD;
    if (eRoomSet* rooms = GetRoomSet()) rooms->AddToWorld(m_pWorld);
    gcEntityLayer* entities = gcEntityLayer::Get();
    ForEachIn<cObject>(FindOwnGroup(gcEntityLayer::EntityType()),
                       [&](cObject& entity) { entities->AddToWorld(entities->AsEntity(&entity), m_pWorld); });
    SetInWorld(true);
    ForEachIn<gcTrigger>(FindOwnGroup(gcTrigger::Type()),
                         [](gcTrigger& trigger) { trigger.SetActive(trigger.IsInitiallyActive()); });
    ForEachIn<gcTimer>(FindOwnGroup(gcTimer::Type()), [](gcTimer& timer) {
        if (timer.IsAutoStart()) timer.Activate(true, true);
    });
    ForEachIn<eNavMesh>(FindOwnGroup(eNavMesh::Type()), [](eNavMesh& mesh) { mesh.SetActive(true); });
    // Comes after the starting states of triggers and timers are set, which would otherwise
    // overwrite what the map restores.
    if (gcMap* map = gcMap::Get()) map->RestoreRegionState(this);
    cFileSystem::NotifyState(true);
    return true;
}

bool gcRegionBase::RemoveFromWorld() {
    if (!IsAddedWorld()) return false;
    // Captured while the content is still live.
    if (gcMap* map = gcMap::Get()) map->CaptureRegionState(this);
    m_nRegionFlags &= ~RF_ADDEDWORLD;
    // Entities and timers are ended by pool, not by a walk over the region's groups as in
    // AddToWorld, so membership of a group does not count here.
    gcEntityLayer::Get()->DestroyPoolEntities(GetContentPool());
    gcTimer::StopTimersInPool(GetContentPool());
    ForEachIn<eNavMesh>(FindOwnGroup(eNavMesh::Type()), [](eNavMesh& mesh) { mesh.SetActive(false); });
    ForEachIn<gcTrigger>(FindOwnGroup(gcTrigger::Type()),
                         [](gcTrigger& trigger) { trigger.SetActive(false); });
    SetInWorld(false);
    if (eRoomSet* rooms = GetRoomSet()) rooms->RemoveFromWorld();
    return true;
}

// -- Replication ----------------------------------------------------------------------------------

void gcRegionBase::ReplicateTriggers(gcReplication& replication) {
    // No count is stored, so writer and reader must walk the same number of triggers in the same
    // order. Triggers that are on, off, on are written as true, false, true, and the reader gives
    // these values to its first, second and third trigger.
    cGroup* triggers = FindOwnGroup(gcTrigger::Type());
    if (replication.IsWriteOp()) {
        if (cBitStreamWriter* out =
                replication.BeginWriteGroup(&m_aReplicationGroups[0], STATE_UPDATE_DELAY)) {
            // One run for the group's bits: the writer's state stays in registers between fields.
            cBitStreamWriter::cRun run(*out);
            ForEachIn<gcTrigger>(triggers, [&](gcTrigger& trigger) { run.TransferBool(trigger.IsActive()); });
        }
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&m_aReplicationGroups[0]))
            ForEachIn<gcTrigger>(triggers, [&](gcTrigger& trigger) { trigger.SetActive(in->ReadBool()); });
        replication.EndReadGroup();
    }
}

void gcRegionBase::ReplicatePortals(gcReplication& replication) {
    eRoomSet* rooms = GetRoomSet();
    const int count = rooms ? rooms->GetNumPortals() : 0;
    if (replication.IsWriteOp()) {
        if (cBitStreamWriter* out =
                replication.BeginWriteGroup(&m_aReplicationGroups[1], STATE_UPDATE_DELAY)) {
            // Portals, unlike triggers, are preceded by their count, which tells the reader how
            // many flags follow even if its own room set is absent or smaller.
            out->TransferS(count, 8, true);
            for (int i = 0; i < count; ++i) {
                auto* portal = static_cast<ePortal*>(rooms->GetPortalHandle(i).Get());
                // A missing portal is written as inactive rather than skipped, so the flags after
                // it keep their index.
                out->TransferBool(portal && portal->IsActive());
            }
        }
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&m_aReplicationGroups[1])) {
            const int stored = in->ReadS(8, true);
            // Every stored flag is read, even without a portal to take it, to keep the stream
            // position right. With 5 stored and 3 portals here, flags 0 to 2 are applied and 3 and
            // 4 are read and dropped.
            for (int i = 0; i < stored; ++i) {
                const bool active = in->ReadBool();
                auto* portal = i < count ? static_cast<ePortal*>(rooms->GetPortalHandle(i).Get()) : nullptr;
                if (portal) portal->SetActive(active);
            }
        }
        replication.EndReadGroup();
    }
}

void gcRegionBase::ReplicateTimers(gcReplication& replication) {
    cGroup* timers = FindOwnGroup(gcTimer::Type());
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.BeginWriteGroup(&m_aReplicationGroups[2], STATE_UPDATE_DELAY);
        // Both branches must give the same layout per timer: running bit, 32-bit duration, 32-bit
        // elapsed time. The reader below has one path and does not ask which branch wrote the
        // data.
        if (out && out->IsCRCEnabled()) {
            ForEachIn<gcTimer>(timers, [&](gcTimer& timer) {
                WriteTimerHead(*out, timer);
                // The elapsed time stays out of the checksum peers compare.
                out->GetCRC();  // folds in the bits so far
                out->EnableCRC(false);
                out->TransferS(timer.GetElapsed().GetTicks(), 32, true);
                out->EnableCRC(true);
            });
        } else if (out) {
            // Without a checksum (a save game's or the store's capture) the same bits go in one run.
            cBitStreamWriter::cRun run(*out);
            ForEachIn<gcTimer>(timers, [&](gcTimer& timer) {
                WriteTimerHead(run, timer);
                run.TransferS(timer.GetElapsed().GetTicks(), 32, true);
            });
        }
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&m_aReplicationGroups[2])) {
            ForEachIn<gcTimer>(timers, [&](gcTimer& timer) {
                const bool running = in->ReadBool();
                // One statement per field fixes the order of the reads; as arguments of a single
                // call they could be evaluated in any order.
                const cTime duration(in->ReadS(32, true));
                const cTime elapsed(in->ReadS(32, true));
                timer.SetDuration(duration);
                timer.SetElapsed(elapsed);
                // Comes last, when both times are in place, and passes the stored bit, so a timer
                // written as stopped is not left running.
                timer.Activate(running, false);
            });
        }
        replication.EndReadGroup();
    }
}

void gcRegionBase::Replicate(gcReplication& replication) {
    // Network operations skip the entities here, while the three state groups below are replicated
    // for both kinds.
    if (!replication.IsNetOp()) {
        gcEntityLayer* entities = gcEntityLayer::Get();
        ForEachIn<cObject>(FindOwnGroup(gcEntityLayer::EntityType()), [&](cObject& entity) {
            entities->Replicate(entities->AsEntity(&entity), replication);
        });
    }
    ReplicateTriggers(replication);
    ReplicatePortals(replication);
    ReplicateTimers(replication);
}

void gcRegionBase::ReplicateLate(gcReplication& replication) { replication.Replicate(this); }

// -- Streamed cinematics --------------------------------------------------------------------------

gcStreamedCinematicConfig* gcRegionBase::FindStreamedCinematicConfig(const cGUID& guid) const {
    int group = -1, entry = -1;
    return FindStreamedCinematicConfigIndex(guid, &group, &entry) ? m_configGroups[group]->GetConfig(entry)
                                                                  : nullptr;
}

gcStreamedCinematicConfig* gcRegionBase::GetStreamedCinematicConfig(int group, int index) const {
    if (group < 0 || group >= m_configGroups.GetSize() || !m_configGroups[group]) return nullptr;
    return m_configGroups[group]->GetConfig(index);
}

// Both outputs are written in any case: -1 and -1 with a false result when no group lists the
// guid. The first match wins, so if groups 1 and 2 both list it, at position 4 in group 1, the
// result is 1 and 4.
bool gcRegionBase::FindStreamedCinematicConfigIndex(const cGUID& guid, int* group, int* entry) const {
    *group = *entry = -1;
    for (int i = 0; i < m_configGroups.GetSize(); ++i) {
        const int found = m_configGroups[i] ? m_configGroups[i]->FindIndex(guid) : -1;
        if (found < 0) continue;
        *group = i;
        *entry = found;
        return true;
    }
    return false;
}

// The map is asked before its loaded regions, so a guid listed by both resolves to the map.
// Without a map there is no owner.
gcRegionBase* gcRegionBase::FindOwnerOfStreamedCinematic(const cGUID& guid) {
    gcMap* map = gcMap::Get();
    if (!map) return nullptr;
    if (map->FindStreamedCinematicConfig(guid)) return map;
    for (int slot = 0; slot < gcMap::NUM_REGION_SLOTS; ++slot) {
        gcRegionBase* region = reinterpret_cast<gcRegionBase*>(map->GetLoadedRegion(slot));
        if (region && region->FindStreamedCinematicConfig(guid)) return region;
    }
    return nullptr;
}

gcStreamedCinematic* gcRegionBase::CreateStreamedCinematic(const cGUID& guid) {
    const gcStreamedCinematicConfig* config = FindStreamedCinematicConfig(guid);
    gcGame* game = gcGame::Get();
    if (!config || !game) return nullptr;
    // Asked first: this runs on the loader thread, where a failed open counts as a storage failure.
    cFixedString path;
    cObject::BuildFilePath(path, gcStreamedCinematic::Type(), guid, false, false);
    if (!cFileSystem::Exists(path.c_str())) return nullptr;
    // A package that may not load while another plays empties both slots first. Either way it
    // takes the free slot's pools: the loading pools share their memory, and the slots' own
    // pools are the ones its frees find.
    if (!config->m_bDoubleBuffered) game->ReleaseStreaming();
    cMemPool* pool = game->PrepareCinematicSlot();
    auto* package = static_cast<gcStreamedCinematic*>(cNewObject<gcStreamedCinematic>(pool, this));
    if (!package) return nullptr;
    package->SetDoubleBuffered(config->m_bDoubleBuffered);
    package->SetGUID(guid);
    // Flag and guid are set before loading. A package that fails to load is deleted here, so the
    // caller gets either a loaded package or null.
    if (package->Load()) return package;
    delete package;
    return nullptr;
}

gcStreamedCinematic* gcRegionBase::LoadStreamedCinematic(const cGUID& guid) {
    // An invalid guid returns null without a log entry; a missing owner, a missing file or a
    // failed load ends in the error below.
    if (!guid.IsValid()) return nullptr;
    gcRegionBase* owner = FindOwnerOfStreamedCinematic(guid);
    gcStreamedCinematic* cinematic = owner ? owner->CreateStreamedCinematic(guid) : nullptr;
    if (!cinematic) {
        char text[CGUID_TEXT_SIZE];
        cLogError("Unable to load streamedCinematic: %s", guid.Format(text));
    }
    return cinematic;
}
