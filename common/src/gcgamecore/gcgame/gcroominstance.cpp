/*
 * Ties a room instance to its room: Initialize makes the room point back to the instance, and the
 * destructor takes that pointer away again. Read and Write move the same fields in the same order,
 * and Read calls Initialize once the record has been read whole.
 */
#include "gcgamecore/gcgame/gcroominstance.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(gcRoomInstance, "Room Instance", 544, cObject);
cCLASS_STARTUP(gcRoomInstanceGroup);

gcRoomInstance::~gcRoomInstance() {
    eRoom* room = m_hRoom.Get();
    // Another instance may have taken the room over, so the pointer is cleared only while it still
    // names this one. The room's own link is passed back to keep it.
    if (room && room->GetInstance() == this) room->SetInstanceLink(room->GetInstanceLink(), nullptr);
}

#if !defined(KG_FINAL)
void gcRoomInstance::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block << m_hRoom << m_hLink << m_aEvents[0] << m_aEvents[1];
    block.End();
}
#endif

bool gcRoomInstance::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool);
    if (ok) {
        block >> m_hRoom >> m_hLink >> m_aEvents[0] >> m_aEvents[1];
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

void gcRoomInstance::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    if (eRoom* room = m_hRoom.Get()) room->SetInstanceLink(m_hLink, this);
}

bool gcRoomInstance::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                             uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Reference(m_hRoom);
    visit.Reference(m_hLink);
    for (gcEvent& event : m_aEvents) visit.Child(&event);
    return result;
}

// The copy does not register with the room; only Initialize does that.
void gcRoomInstance::CopyFrom(const cBase* source) {
    const gcRoomInstance* other = DynamicCast<gcRoomInstance>(source);
    if (!other || other == this) return;
    cObject::operator=(*other);
    m_hRoom = other->m_hRoom;
    m_hLink = other->m_hLink;
    for (int i = 0; i < 2; ++i) m_aEvents[i].CopyFrom(&other->m_aEvents[i]);
    m_nValue = other->m_nValue;
}
