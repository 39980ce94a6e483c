/*
 * Carries a request to attach an entity to a node of a parent. Handle attaches nothing itself: on
 * the server of a net game it forwards the message to the machine that controls the entity.
 */
#include "gcgamecore/gcentity/gcmsgattachentity.h"

#include <cstdio>

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcnet/gcnetgame.h"

gcMsgAttachEntity::gcMsgAttachEntity(gcEntity* entity, gcEntity* parent, int node, bool activate)
    : m_nNode(node), m_bActivate(activate) {
    m_hEntity.Set(entity);
    m_hParent.Set(parent);
}

void gcMsgAttachEntity::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    auto* entity = static_cast<gcEntity*>(m_hEntity.Get());
    // Both ends must exist here; if the parent is gone the request is dropped rather than
    // forwarded.
    if (!entity || !m_hParent.Get()) return;
    if (gcNetGame::IsNetGame() && gcNetGame::IsServer()) entity->SendToController(*this, sender);
}

const cType* gcMsgAttachEntity::EntityType() { return gcEntity::Type(); }

void gcMsgAttachEntity::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s/Parent=%s/Node=%i/Activate=%i",
                  gcEntityMsgText::Name(m_hEntity), gcEntityMsgText::TemplateName(m_hEntity, cHandle(), "?"),
                  gcEntityMsgText::Name(m_hParent), m_nNode, m_bActivate ? 1 : 0);
}
