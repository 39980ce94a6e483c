#include "gcgamecore/gcentity/gcentity.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcobjectpart.h"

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
void gcEntity::DestroyAllInPool(cMemPool*) {}
void gcEntity::ResyncNetworkControl() { ++s_nResyncs; }

int gcEntity::PlaySound(int channel, const cHandleT<eSoundData>& sound, float, float, cTime) {
    ++m_soundCalls.nPlays;
    m_soundCalls.nChannel = channel;
    m_soundCalls.hSound = sound;
    return channel;
}

void gcEntity::StopSound(int channel) {
    ++m_soundCalls.nStops;
    m_soundCalls.nStoppedChannel = channel;
}

void gcEntity::Activate(bool active) {
    ++m_soundCalls.nActivations;
    m_bActive = active;
}
void gcEntity::DestroyDynamicInPool(cMemPool*) {}
void gcEntity::DestroyDynamicInPool(cMemPool*, uint32_t) {}
void gcEntity::AddToWorld(eWorld*) {}
void gcEntity::Replicate(gcReplication&) {}
void gcEntity::RemoveFromWorldInPool(cMemPool*) {}
void gcEntity::TestTriggerForActiveEntities(gcTrigger*, bool) {}

gcPlayer* gcEntity::GetPlayer() const {
    for (const gcEntity* entity = this; entity; entity = entity->m_pParent)
        if (entity->m_nPlayerIndex >= 0) return gcPlayer::Get(entity->m_nPlayerIndex);
    return nullptr;
}

void gcEntity::SetTemplate(gcEntityTemplate* entityTemplate) { m_hTemplate = entityTemplate; }

// TODO(network game): a client controls the entities assigned to its own connection.
bool gcEntity::IsLocallyControlled() const { return !gcNetGame::IsClient() && m_nControlOwner == 0; }

const gcEntity::cRelationshipSlot* gcEntity::FindRelationshipSlot(const EntryRef& entry) const {
    for (int i = 0; i < m_nRelationships; ++i)
        if (m_aRelationships[i].m_Entry == entry) return &m_aRelationships[i];
    return nullptr;
}

bool gcEntity::SetRelationshipObject(const EntryRef& entry, cObject* object) {
    cRelationshipSlot* slot = const_cast<cRelationshipSlot*>(FindRelationshipSlot(entry));
    if (!slot) {
        if (m_nRelationships == MAX_RELATIONSHIPS) return false;
        slot = &m_aRelationships[m_nRelationships++];
        slot->m_Entry = entry;
    }
    slot->m_hObject.Set(object);
    return true;
}

cObject* gcEntity::GetNodeObject(const EntryRef& entry) const {
    if (const cRelationshipSlot* slot = FindRelationshipSlot(entry)) return slot->m_hObject.Get();
#if !defined(KG_FINAL)
    char entryText[256];
    char text[512];
    entry.Describe(entryText, sizeof(entryText), false);
    std::snprintf(text, sizeof(text), "Relationship [%s] not found on Entity [%s/%s]", entryText, GetName(),
                  m_hTemplate.GetName());
    cREPORT(text);
#endif
    return nullptr;
}

bool gcEntity::HasCategory(const EntryRef&) const { return false; }
bool gcEntity::HasRelationship(const EntryRef& entry) const { return FindRelationshipSlot(entry) != nullptr; }
bool gcEntity::HasAnySearchCategory(int, const EntryRef*) const { return false; }

int gcEntity::GetRelationshipObjects(const EntryRef& entry, int maxCount, cObject** objects) const {
    const cRelationshipSlot* slot = FindRelationshipSlot(entry);
    if (!slot || maxCount < 1 || !objects) return 0;
    // One object per stand-in slot; no template default behind it yet.
    objects[0] = slot->m_hObject.Get();
    return 1;
}
bool gcEntity::HandleSystemMessage(int, int, int message, gcEventParams* params, gcScriptFrame* frame) {
    gcStateInfo& info = GetStateInfo();
    if (!params || !frame || !info.GetStateMachine()) return false;
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    bool taken = false;
    info.SendMessage(entry, *params, *frame, &taken);
    return taken;
}

void gcEntity::GetLocalToWorld(mMatrix4& out) const {
    out = m_pGeom ? m_pGeom->GetLocalToWorld() : mMatrix4::Identity();
}

void gcEntity::SnapTo(const mMatrix4& transform, bool) {
    if (m_pGeom) m_pGeom->SetLocalToWorld(transform);
    // The camera that follows the entity jumps with it.
    if (gcViewport* viewport = gcViewport::FindByCamera(this)) viewport->GetCamera()->Snap();
}
