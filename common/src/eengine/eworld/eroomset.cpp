/*
 * Groups rooms under one room tree and brings them into or out of a world together. The set also
 * keeps a list of its rooms' portals, without repeats, which is either read from the record or
 * gathered from the rooms. Rooms get a pointer to the set when they are added and ask it for an
 * environment when they have none of their own. m_pWorld tells whether the set is in a world, and
 * the destructor takes it out if so.
 */
#include "eengine/eworld/eroomset.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"

cCLASS_TYPE(eRoomSet, "RoomSet", 546, cObject);
cCLASS_STARTUP(eRoomSetGroup);

eRoomSet::eRoomSet(cBase* owner) : cObject(owner) {}

eRoomSet::~eRoomSet() {
    if (m_pWorld) RemoveFromWorld();
}

#if !defined(KG_FINAL)
void eRoomSet::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    m_roomTree.Write(block);
    block << hPortals;
    block.End();
}
#endif

bool eRoomSet::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cObject::Read(file, pool);
    if (ok) {
        // A tree that fails its own check comes back empty without failing the block, so the set
        // can read well and hold no rooms.
        m_roomTree.Read(block);
        if (block.GetVersion() >= 2) {
            block >> hPortals;
        } else {
            // Version 1 stores no portal list, so it is built from the rooms the tree names; rooms
            // whose handles do not resolve add nothing.
            GatherPortals();
        }
        ok = !block.HasFailed();
    }
    if (!ok) {
        m_roomTree.Clear();
        hPortals.SetSize(0, cHandle());
        block.ReadFailed(Type());
    }
    block.End();
    return ok;
}

// A portal joins two rooms and so tends to be named twice: rooms listing A, B and B, C give A, B,
// C. The repeat test comes before the size test, so a portal already listed never counts as one
// too many.
void eRoomSet::GatherPortals() {
    hPortals.SetSize(0, cHandle());
    bool reported = false;
    for (int r = 0; r < m_roomTree.GetRoomCount(); ++r) {
        const eRoom* room = DynamicCast<eRoom>(m_roomTree.GetRoomHandle(r).Get());
        if (!room) continue;
        const cArray<cHandle>& portals = room->GetPortalHandles();
        for (int p = 0; p < portals.GetSize(); ++p) {
            bool present = false;
            for (int i = 0; i < hPortals.GetSize() && !present; ++i) present = hPortals[i] == portals[p];
            if (present) continue;
            // The list holds the first MAX_PORTALS; the rooms keep their own portals whatever it drops.
            if (hPortals.GetSize() >= MAX_PORTALS) {
                if (!reported) {
                    cASSERTEXPR(false, "nPortals < nMaxPortals", nullptr);
                    cLogError("Room set [%s]: its rooms name more than %i portals; the rest are left out.",
                              GetName(), MAX_PORTALS);
                }
                reported = true;
                continue;
            }
            hPortals.Add(portals[p]);
        }
    }
}

bool eRoomSet::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                       uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < m_roomTree.GetRoomCount(); ++i) visit.Reference(m_roomTree.GetRoomHandle(i));
    for (int i = 0; i < hPortals.GetSize(); ++i) visit.Reference(hPortals[i]);
    return result;
}

// m_pWorld is not copied; a new copy is in no world until AddToWorld is called on it.
void eRoomSet::CopyFrom(const cBase* source) {
    const eRoomSet* from = DynamicCast<eRoomSet>(source);
    if (!from || from == this) return;
    cObject::CopyFrom(source);
    m_roomTree = from->m_roomTree;
    hPortals = from->hPortals;
    m_hEnvironment = from->m_hEnvironment;
}

// When SetData fails the tree is empty, and gathering then empties the portal list to match.
bool eRoomSet::SetRooms(const eRoomTreeNode* nodes, int nodeCount, const cHandle* rooms, int roomCount) {
    const bool ok = m_roomTree.SetData(nodes, nodeCount, rooms, roomCount);
    GatherPortals();
    return ok;
}

void eRoomSet::AddToWorld(eWorld* world) {
    cASSERTEXPR(m_pWorld == nullptr, "m_pWorld == NULL", "Room set is in a world already.");
    if (m_pWorld || !world) return;
    m_pWorld = world;
    world->AddRoomSet(this);
    m_roomTree.AddToWorld(world, this);
    // Comes last, when the rooms are in the world and their portals are attached.
    world->RelocateAll();
}

void eRoomSet::RemoveFromWorld() {
    if (!m_pWorld) return;
    eWorld* world = m_pWorld;
    // The rooms leave first, handing their geoms and volumes back to the world before the set
    // itself is taken out.
    m_roomTree.RemoveFromWorld(world);
    world->RemoveRoomSet(this);
    m_pWorld = nullptr;
}
