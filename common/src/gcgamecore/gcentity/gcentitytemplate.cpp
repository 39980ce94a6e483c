/*
 * Loads the template that entities are made from, answers lookups into its sets, and spawns
 * entities. Reading fills the record's fields, then the replication switches, and ends in
 * Initialize, which prepares the nested templates and sizes the relationship defaults. Spawn
 * reserves a memory block, builds and sets up the entity inside it, and only afterwards registers
 * the entity and adds it to the world. Lookups return an index, or -1 when nothing matches. A slot
 * found in m_Relationships also indexes m_RelationshipDefaults, so the two arrays must stay
 * parallel while defaults are kept.
 */
#include "gcgamecore/gcentity/gcentitytemplate.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cblockallocation.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cmemallocator.h"
#include "ccore/cobjectid.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "eengine/eworld/egeomtemplate.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfloatset.h"

// clang-format off
cCLASS_NOCOPY(gcEntityTemplate, "Entity Template", 142,
              cRecord<gcEntityTemplate, cObject, gcEntityTemplate::VERSION, gcEntityTemplate::OLDEST_VERSION,
                      cField<&gcEntityTemplate::m_nTemplateFlags>, cField<&gcEntityTemplate::m_hGeomTemplate>,
                      cField<&gcEntityTemplate::m_GeomConfigs>, cField<&gcEntityTemplate::m_ControllerTemplates>,
                      cField<&gcEntityTemplate::m_PartialTemplates>, cField<&gcEntityTemplate::m_ConstantSets>,
                      cField<&gcEntityTemplate::m_VariableSets>, cField<&gcEntityTemplate::m_TimeSince>,
                      cField<&gcEntityTemplate::m_SoundConfigs>, cField<&gcEntityTemplate::m_RumbleConfigs>,
                      cField<&gcEntityTemplate::m_Relationships>, cField<&gcEntityTemplate::m_SearchCategories>,
                      cField<&gcEntityTemplate::m_nSpawnBlockSize>, cField<&gcEntityTemplate::m_AttachNode>,
                      cField<&gcEntityTemplate::m_SpawnNode>, cField<&gcEntityTemplate::m_nDefaultController>,
                      cField<&gcEntityTemplate::m_nNetworkMode>, cField<&gcEntityTemplate::m_CollisionMask>,
                      cField<&gcEntityTemplate::m_RelationshipDefaults>, cField<&gcEntityTemplate::m_nActiveRate, 17>,
                      cField<&gcEntityTemplate::m_nInactiveRate, 18>,
#if defined(KG_FINAL)
                      cRecordStep,
#else
                      cOnWrite<&gcEntityTemplate::WriteSwitches>,
#endif
                      cOnRead<&gcEntityTemplate::ReadSwitches, 18>, cOnRead<&gcEntityTemplate::InitializeAfterRead>>);
// clang-format on
cCLASS_FOREACH(gcEntityTemplate);
cCLASS_STARTUP(gcEntityTemplateGroup);

gcEntityTemplate::gcEntityTemplate(cBase* owner) : cObject(owner) {}

void gcEntityTemplate::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

#if !defined(KG_FINAL)
// Writes the switches in index order with no count in front, so the array's length has to equal
// the count that ReadSwitches picks for the current version.
void gcEntityTemplate::WriteSwitches(cWriteBlock& block) const {
    for (bool on : m_abReplication) block << on;
}
#endif

void gcEntityTemplate::ReadSwitches(cReadBlock& block) {
    // Version 18 added the first switch, 19 the next four, 20 and 21 one each.
    const uint32_t version = block.GetVersion();
    // The record calls this from version 18 on. A version 20 block, for example, holds six
    // switches: indices 0 to 5 are read and index 6 keeps the value it already had. Reading more
    // than was written would consume bytes that belong to whatever follows.
    const int count = version >= 21 ? 7 : version == 20 ? 6 : version == 19 ? 5 : 1;
    for (int i = 0; i < count; ++i) block >> m_abReplication[i];
}

// Passing false leaves out cObject::Initialize, whereas the nested items are initialized with true
// by InitializeAll.
void gcEntityTemplate::InitializeAfterRead() { Initialize(cMemPool::GetPool(this), false); }

namespace {

template <class T>
void InitializeAll(cBaseArray<T>& items, cMemPool* pool) {
    for (int i = 0; i < items.GetSize(); ++i)
        if (T* item = items[i]) item->Initialize(pool, true);
}

// The entries an enumeration gives its slot: none when it does not resolve or is a placeholder.
int SlotSize(const cHandleT<gcEnumeration>& handle, int kept) {
    const gcEnumeration* enumeration = handle.Get();
    // Returning the present size protects stored defaults: a slot holding 4 handles stays at 4
    // while its enumeration is unavailable, instead of being cut to 0. A new slot has size 0 and
    // stays empty.
    if (!enumeration || enumeration->IsPlaceholder()) return kept;
    return enumeration->GetNumEntries();
}

template <class T>
int FindByNames(const cBaseArray<T>& sets, const gcEnumeration* enumeration) {
    // Without this test a null argument would match the first set whose own m_hNames resolves to
    // null. Matching is by pointer, and the lowest index wins.
    if (!enumeration) return -1;
    for (int i = 0; i < sets.GetSize(); ++i)
        if (sets[i] && sets[i]->m_hNames.Get() == enumeration) return i;
    return -1;
}

int FindHandle(const gcEntityTemplate::EnumerationRefs& refs, const gcEnumeration* enumeration) {
    // As in FindByNames, null must be refused first, since an unresolved handle in the list also
    // yields null and would count as a hit.
    if (!enumeration) return -1;
    for (int i = 0; i < refs.GetSize(); ++i)
        if (refs[i].Get() == enumeration) return i;
    return -1;
}

}  // namespace

void gcEntityTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    InitializeAll(m_ConstantSets, pool);
    InitializeAll(m_VariableSets, pool);
    InitializeAll(m_ControllerTemplates, pool);
    InitializeAll(m_PartialTemplates, pool);
    // Without ETF_KEEP_DEFAULTS the stored defaults are dropped, and the lookups below cope by
    // checking the slot against the size of m_RelationshipDefaults.
    if (!(m_nTemplateFlags & ETF_KEEP_DEFAULTS)) {
        m_RelationshipDefaults.Free();
        return;
    }
    m_RelationshipDefaults.SetSize(m_Relationships.GetSize(), cArray<cHandle>());
    for (int slot = 0; slot < m_Relationships.GetSize(); ++slot) {
        cArray<cHandle>& defaults = m_RelationshipDefaults[slot];
        // Gives each slot one handle per enumeration entry, so an entry's index can be used
        // directly. If an enumeration grew from 2 to 5 entries, the slot gains three empty
        // handles.
        defaults.SetSize(SlotSize(m_Relationships[slot], defaults.GetSize()), cHandle());
    }
}

// -- Lookups ----------------------------------------------------------------------------------------

int gcEntityTemplate::FindConstantSet(const gcEnumeration* enumeration) const {
    return FindByNames(m_ConstantSets, enumeration);
}
int gcEntityTemplate::FindVariableSet(const gcEnumeration* enumeration) const {
    return FindByNames(m_VariableSets, enumeration);
}
int gcEntityTemplate::FindTimeSince(const gcEnumeration* enumeration) const {
    return FindHandle(m_TimeSince, enumeration);
}
int gcEntityTemplate::FindRelationshipSlot(const gcEnumeration* enumeration) const {
    return FindHandle(m_Relationships, enumeration);
}

// Both outputs are set on every call. A missing slot forces index to -1, so callers need to test
// only index. The text for the message is built only when report is set and the lookup failed.
void gcEntityTemplate::FindRelationship(const EntryRef& entry, bool report, int& slot, int& index) const {
    slot = FindRelationshipSlot(entry.GetOwner());
    index = slot >= 0 ? entry.GetIndex() : -1;
    if (!report || index >= 0) return;
    char entryText[256];
    entry.Describe(entryText, sizeof(entryText), false);
    gcEntity::Report("Relationship [%s] not found on Entity Template [%s]", entryText, GetName());
}

// Returns null for a slot or index out of range as well as for a default that is empty, so callers
// cannot tell these cases apart.
cObject* gcEntityTemplate::GetRelationshipDefault(int slot, int index) const {
    if (slot < 0 || slot >= m_RelationshipDefaults.GetSize()) return nullptr;
    const cArray<cHandle>& defaults = m_RelationshipDefaults[slot];
    return index >= 0 && index < defaults.GetSize() ? defaults[index].Get() : nullptr;
}

int gcEntityTemplate::GetRelationshipDefaults(const gcEnumeration* enumeration, int maxCount,
                                              cObject** objects) const {
    const int slot = FindRelationshipSlot(enumeration);
    if (slot < 0 || slot >= m_RelationshipDefaults.GetSize() || !objects) return 0;
    const cArray<cHandle>& defaults = m_RelationshipDefaults[slot];
    int count = 0;
    // Empty handles are written as null and still counted, which keeps objects[i] in step with
    // entry i. With 5 defaults and a maxCount of 3, the first three are written and 3 is returned.
    for (; count < defaults.GetSize() && count < maxCount; ++count) objects[count] = defaults[count].Get();
    return count;
}

bool gcEntityTemplate::HasSearchCategory(const EntryRef& entry) const {
    // A blank reference would otherwise equal any blank entry left in m_SearchCategories and
    // report a match.
    if (entry == EntryRef()) return false;
    for (int i = 0; i < m_SearchCategories.GetSize(); ++i)
        if (m_SearchCategories[i] == entry) return true;
    return false;
}

// -- Spawning ---------------------------------------------------------------------------------------

bool gcEntityTemplate::IsActiveListFull() { return gcEntity::GetActiveCount() >= gcEntity::MAX_ACTIVE; }

void gcEntityTemplate::DeleteSpawned(gcEntity* entity) {
    if (!entity) return;
    cBlockAllocation block;
    // BeginFree takes the entity's address while the entity still exists, so it must come before
    // the delete, and End closes the bracket after it.
    block.BeginFree(entity);
    delete entity;
    block.End();
}

gcEntity* gcEntityTemplate::Spawn(const cGUID& guid, int initialController, int controlOwner) {
    // Checked before anything is allocated, so this refusal has nothing to undo.
    if (IsActiveListFull()) {
        gcEntity::Report("Unable to spawn Entity: [%s].  Active list is full.", GetName());
        return nullptr;
    }
    gcGame* game = gcGame::Get();
    cMemPool* pool = game ? game->GetCinematicPool() : nullptr;
    cBlockAllocation block;
    block.BeginAlloc(pool, cHostBudget(m_nSpawnBlockSize));
    if (!pool || !block.pData) {
        cLogWarning("Unable to spawn Entity: [%s].  Out of memory.", GetName());
        // The failure path closes the block too, so every BeginAlloc is paired with an End.
        block.End();
        return nullptr;
    }
    auto* entity = static_cast<gcEntity*>(gcEntity::Type()->New(pool, this));
    // Set-up runs while the block is open, so that memory taken by the entity's Initialize counts
    // towards the block as well.
    if (entity) SetUpSpawned(*entity, guid, initialController, controlOwner);
    const uint32_t used = block.nSize;
    block.End();
    if (!entity) return nullptr;
    // Outgrowing the block is only logged, and the spawn carries on with the entity as built.
    if (!entity->LiesInBlock(block.pData, used))
        cLogError("Entity [%s] outgrew its spawn block of [%u] bytes: [%u] bytes were used.", GetName(),
                  cHostBudget(m_nSpawnBlockSize), used);
    // A GUID that names a registered object already (one from the network, say) is refused.
    const cObject* taken = cManager::Find(cObjectId(entity).GetValue());
    // The manager is searched by an id derived from the entity, so the full GUIDs are compared
    // before the entity is refused as a duplicate. The entity is not registered yet, and
    // DeleteSpawned is enough to discard it.
    if (taken && taken->GetGUID() == entity->GetGUID()) {
        gcEntity::Report("Unable to spawn Entity: [%s].  GUID [%08X%08X] is taken.", GetName(),
                         entity->GetGUID().GetFirst(), entity->GetGUID().GetSecond());
        DeleteSpawned(entity);
        return nullptr;
    }
    if (!cManager::Add(entity)) {
        DeleteSpawned(entity);
        return nullptr;
    }
    gcMap* map = gcMap::Get();
    // Entering the world comes last, so an entity refused by the manager never has to be taken out
    // again.
    entity->AddToWorld(map ? map->GetWorld() : nullptr);
    return entity;
}

void gcEntityTemplate::SetUpSpawned(gcEntity& entity, const cGUID& guid, int initialController,
                                    int controlOwner) {
    if (guid.IsValid()) {
        entity.SetGUID(guid);
    } else {
        // Two draws in order: the first is the first half on every machine.
        const bool local = m_nNetworkMode == NET_LOCAL_ONLY;
        // Named locals fix the order of the draws, because C++ does not specify the order in which
        // function arguments are evaluated. Local-only templates draw from cRand, so their spawns
        // do not advance the cGameRand sequence.
        const uint32_t first = local ? cRand() : cGameRand();
        const uint32_t second = local ? cRand() : cGameRand();
        entity.SetGUID(cGUID(first, second));
    }
    entity.SetTemplate(this);
    // A negative index leaves the entity's own initial controller untouched. The value is narrowed
    // to int8_t, so it must not exceed 127. GUID, template and controller index are all set before
    // Initialize runs.
    if (initialController >= 0) entity.SetInitialControllerIndex(static_cast<int8_t>(initialController));
    entity.Initialize(cMemPool::GetPool(&entity), true);
    entity.SetUniqueName(GetName());
    entity.MarkSpawned(controlOwner, gcStreamedCinematic::IsPlayingFullscreen());
    entity.AddFlags(OF_NETWORKED);
    // Records the template's configured block size, not the number of bytes the entity really
    // used.
    entity.SetLoadSize(m_nSpawnBlockSize);
}
