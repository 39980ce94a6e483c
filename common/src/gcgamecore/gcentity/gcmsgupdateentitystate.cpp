/*
 * Carries the state of one entity between machines as a message. Set stores ids rather than
 * pointers, so WritePayload looks the entity up again at the time of writing and lets its
 * Replicate fill the stream. ReadState resolves the same ids on the receiving side, refuses state
 * it should not take, and runs Replicate in read mode. Both sides take full or partial mode from
 * m_bFull.
 */
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"

#include <cstdio>

#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcentity/gcentitynet.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcnet/gcreplication.h"

void gcEntityStateFields::Set(gcEntity* entity, bool full) {
    m_bFull = full;
    if (!entity) return;
    m_nEntity = cObjectId(entity).GetValue();
    m_bDynamic = entity->IsDynamic();
    // The receiver needs the template to spawn a dynamic entity it does not know yet; other
    // entities send 0.
    m_nTemplate = m_bDynamic ? cObjectId(entity->GetTemplate().Get()).GetValue() : 0;
}

void gcEntityStateFields::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    cObject* object = gcEntityMsgText::Find(m_nEntity).Get();
    if (!object || !object->IsA(gcEntity::Type())) {
        stream.SetUserFlag(false);
        return;
    }
    auto* entity = static_cast<gcEntity*>(object);
    // An entity that no machine speaks for is not replicated.
    if (entity->GetControlOwner() < 0) {
        stream.SetUserFlag(false);
        return;
    }
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull, true);
    entity->Replicate(replication);
}

gcEntity* gcEntityStateFields::ReadState(const nwMsgType* type, cBitStreamReader& stream,
                                         nwConnectionHandle sender) {
    gcEntity* entity = gcEntityNet::FindLive(m_nEntity);
    // A controlling machine never takes state for its own entity.
    if (entity && entity->IsNetworked() && entity->IsLocallyControlled()) return nullptr;
    // An id already in use by an entity of another template is refused, as the payload would not
    // fit it.
    if (entity && m_bDynamic && cObjectId(entity->GetTemplate().Get()).GetValue() != m_nTemplate)
        return nullptr;
    if (entity && entity->IsNetworked() && !gcEntityNet::SenderControls(type, *entity, sender))
        return nullptr;
    // Just a dynamic entity can be created here; any other must already exist.
    if (!entity && m_bDynamic) entity = gcEntityNet::FindOrSpawn(m_nEntity, m_nTemplate, sender);
    if (!entity || !entity->GetModel().GetWorld()) return nullptr;
    gcReplication replication(gcReplication::RVOP_NET_READ);
    replication.InitNetRead(&stream, sender, m_bFull, true);
    entity->Replicate(replication);
    // Partial state leaves the confirmed mark as it was.
    if (m_bFull) entity->SetConfirmed(true);
    return entity;
}

void gcEntityStateFields::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    const cHandle entity = gcEntityMsgText::Find(m_nEntity),
                  entityTemplate = gcEntityMsgText::Find(m_bDynamic ? m_nTemplate : 0);
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s", gcEntityMsgText::Name(entity),
                  gcEntityMsgText::TemplateName(entity, entityTemplate, "?"));
}
