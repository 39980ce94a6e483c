#pragma once
// The group tables of the game's factories: a maker per slot; a null maker leaves its slot empty.
// The groups of higher libraries' classes are made by type id through the registry, so the game
// links none of their code; while such a library is not linked its slots stay empty.

#include <cstdint>
#include <new>

#include "ccore/cgroup.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/csourcepath.h"
#include "ccore/ctype.h"

class cBase;

using gcGroupMaker = cGroup* (*)(cMemPool* pool, cBase* owner);

// The registered ids of the higher libraries' group classes that the tables hold.
constexpr int gcUIDIALOG_GROUP_ID = 139;               // gcUIDialogGroup
constexpr int gcENTITY_GROUP_ID = 141;                 // gcEntityGroup
constexpr int gcENTITYTEMPLATE_GROUP_ID = 143;         // gcEntityTemplateGroup
constexpr int gcENTITYCUSTOMANIMATION_GROUP_ID = 407;  // gcEntityCustomAnimationGroup
constexpr int gcENTITYCUSTOMATTACK_GROUP_ID = 462;     // gcEntityCustomAttackGroup

// A group of the class in the pool, 16-byte aligned at least, with the owner (keep as given);
// null when the pool has no room.
template <class G, bool KEEP = false>
cGroup* gcMakeGroup(cMemPool* pool, cBase* owner) {
    constexpr uint32_t ALIGN = alignof(G) > 16 ? static_cast<uint32_t>(alignof(G)) : 16u;
    void* memory = pool->GetAllocator()->Alloc(sizeof(G), ALIGN, cSOURCE_FILE, __LINE__);
    return memory ? new (memory) G(owner, KEEP) : nullptr;
}

// The group of the registered id, made by its record's creator in the pool with the owner (keep
// off, 16-byte aligned, as gcMakeGroup); null when no group class holds the id or the pool has no
// room.
inline cGroup* gcMakeGroupById(int typeId, cMemPool* pool, cBase* owner) {
    const cType* type = cType::Find(typeId);
    if (!type || !type->CanCreate() || !type->IsDerivedFrom(cGroup::Type())) return nullptr;
    return static_cast<cGroup*>(type->New(pool, owner));
}
template <int TYPE_ID>
cGroup* gcMakeGroupById(cMemPool* pool, cBase* owner) {
    return gcMakeGroupById(TYPE_ID, pool, owner);
}

// Each slot's group from its maker (null without one), in the pool that holds owner.
inline void gcMakeGroups(const gcGroupMaker* makers, int count, cGroup** groups, cBase* owner) {
    cMemPool* pool = cMemPool::GetPool(owner);
    if (!pool) pool = cMemPool::GetGlobal();
    for (int i = 0; i < count; ++i) groups[i] = makers[i] ? makers[i](pool, owner) : nullptr;
}
