/*
 * Gives entities their record handling, system messages and placement in the world. Reading,
 * writing and copying go through gcObjectPart, while the transform is kept by the geometry in
 * m_pGeom and not by the entity itself. System messages are looked up in gcGame and passed to the
 * state machine held by the entity's state info.
 */
#include "gcgamecore/gcentity.h"

#include "ccore/cclass.h"
#include "eengine/edynamicgeom.h"
#include "gcgamecore/gceventparams.h"
#include "gcgamecore/gcgame.h"
#include "gcgamecore/gcobjectpart.h"

cCLASS_TYPE(gcEntity, "Entity", 140, cObject);
cCLASS_STARTUP(gcEntityGroup);

#if !defined(KG_FINAL)
void gcEntity::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcEntity::Read(cFile& file, cMemPool* pool) { return gcObjectPart::Read(*this, file, pool); }
void gcEntity::CopyFrom(const cBase* source) { gcObjectPart::Copy(*this, source); }

void gcEntity::UpdateAll(cTime) {}
void gcEntity::CompactActiveList() {}
void gcEntity::DispatchPostedMessages() {}
void gcEntity::DestroyAllDynamic() {}
void gcEntity::DestroyDynamicInPool(cMemPool*) {}
void gcEntity::RemoveFromWorldInPool(cMemPool*) {}
void gcEntity::TestTriggerForActiveEntities(gcTrigger*, bool) {}

cObject* gcEntity::GetNodeObject(const EntryRef&) const { return nullptr; }
bool gcEntity::HasCategory(const EntryRef&) const { return false; }
bool gcEntity::HasRelationship(const EntryRef&) const { return false; }
bool gcEntity::HasAnySearchCategory(int, const EntryRef*) const { return false; }
int gcEntity::GetRelationshipObjects(const EntryRef&, int, cObject**) const { return 0; }
bool gcEntity::HandleSystemMessage(int, int, int message, gcEventParams* params, gcScriptFrame* frame) {
    gcStateInfo& info = GetStateInfo();
    // Without parameters, a frame or a state machine the message counts as not taken.
    if (!params || !frame || !info.GetStateMachine()) return false;
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    // Starts false, so a message that SendMessage does not mark is reported as not taken.
    bool taken = false;
    info.SendMessage(entry, *params, *frame, &taken);
    return taken;
}

void gcEntity::GetLocalToWorld(mMatrix4& out) const {
    // An entity without geometry reports the identity transform.
    out = m_pGeom ? m_pGeom->GetLocalToWorld() : mMatrix4::Identity();
}

// Does nothing without geometry; the second argument has no effect here.
void gcEntity::SnapTo(const mMatrix4& transform, bool) {
    if (m_pGeom) m_pGeom->SetLocalToWorld(transform);
}
