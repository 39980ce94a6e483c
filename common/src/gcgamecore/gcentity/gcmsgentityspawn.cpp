/*
 * Announces an entity by its id and its template's id, so that the receiver can find it or spawn
 * it through FindOrSpawn.
 */
#include "gcgamecore/gcentity/gcmsgentityspawn.h"

#include <cstdio>

#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcentity/gcentitynet.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"

gcMsgEntitySpawn::gcMsgEntitySpawn(gcEntity* entity) {
    // A null entity leaves both ids at their initial values.
    if (!entity) return;
    m_nEntity = cObjectId(entity).GetValue();
    m_nTemplate = cObjectId(entity->GetTemplate().Get()).GetValue();
}

void gcMsgEntitySpawn::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    gcEntityNet::FindOrSpawn(m_nEntity, m_nTemplate, sender);
}

void gcMsgEntitySpawn::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    // The entity may not exist here yet, so the template is looked up by its own id and passed
    // along for the name.
    const cHandle entity = gcEntityMsgText::Find(m_nEntity),
                  entityTemplate = gcEntityMsgText::Find(m_nTemplate);
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s/Template=%s", gcEntityMsgText::Name(entity),
                  gcEntityMsgText::TemplateName(entity, entityTemplate, ""));
}
