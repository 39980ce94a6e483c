/*
 * Gives control of an entity to a network owner. Handle reports the message as deprecated but
 * still makes the assignment if the entity is found, passing the owner as an eight-bit value.
 */
#include "gcgamecore/gcentity/gcmsgassignentitycontrol.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"

gcMsgAssignEntityControl::gcMsgAssignEntityControl(gcEntity* entity, int owner) : m_nOwner(owner) {
    m_hEntity.Set(entity);
}

const cType* gcMsgAssignEntityControl::EntityType() { return gcEntity::Type(); }

void gcMsgAssignEntityControl::Handle(cBitStreamReader&, nwConnectionHandle) {
    cREPORT("gcMsgAssignEntityControl Deprecated..");
    if (auto* entity = static_cast<gcEntity*>(m_hEntity.Get()))
        entity->AssignControl(static_cast<uint8_t>(m_nOwner));
}

void gcMsgAssignEntityControl::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    const auto* entity = static_cast<const gcEntity*>(m_hEntity.Get());
    // NetId shows who controls the entity at the time of the call, not the m_nOwner this message
    // carries; -1 means the entity was not found.
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s/NetId=%i",
                  gcEntityMsgText::Name(m_hEntity), gcEntityMsgText::TemplateName(m_hEntity, cHandle(), "?"),
                  entity ? static_cast<int>(entity->GetControlOwner()) : -1);
}
