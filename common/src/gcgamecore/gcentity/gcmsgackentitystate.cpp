/*
 * Compares an entity's replicated state between two machines by checksum. The sender runs the
 * entity's Replicate in CRC write mode, and the receiver runs the same Replicate in CRC read mode
 * over the payload. Both must use the same m_bLowByte, which BeginWrite picks before WritePayload
 * runs.
 */
#include "gcgamecore/gcentity/gcmsgackentitystate.h"

#include <cstdio>

#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "ccore/crandom.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "nwnetwork/nwconnection.h"

gcMsgAckEntityState::gcMsgAckEntityState(gcEntity* entity) {
    if (!entity) return;
    m_nEntity = cObjectId(entity).GetValue();
    m_bDynamic = entity->IsDynamic();
    // Only a dynamic entity notes its template, for Handle to compare; others carry 0.
    m_nTemplate = m_bDynamic ? cObjectId(entity->GetTemplate().Get()).GetValue() : 0;
}

bool gcMsgAckEntityState::BeginWrite(nwConnectionHandle) {
    // Drawn anew for each write, so repeated messages use both settings over time.
    m_bLowByte = (cRand() & 1u) != 0;
    return true;
}

void gcMsgAckEntityState::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    gcEntity* entity = gcEntityMsgText::FindEntity(m_nEntity);
    if (!entity) {
        stream.SetUserFlag(false);
        return;
    }
    gcReplication replication(gcReplication::RVOP_NET_WRITE_CRC);
    replication.InitNetWrite(&stream, connection, false, m_bLowByte);
    entity->Replicate(replication);
}

void gcMsgAckEntityState::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    gcEntity* entity = gcEntityMsgText::FindEntity(m_nEntity);
    if (!entity) {
        // The sender still has an entity that does not exist here, so it is told to destroy it.
        gcMsgEntityDestroy gone(m_nEntity);
        gcNetGame::SendTo(nwConnection::RELIABLE_CHANNEL, gone, gcNetGame::SM_HAS_LOADED_MAP, sender);
        return;
    }
    if (!entity->GetModel().GetWorld()) return;
    // The id now belongs to an entity of another template, whose state would not be comparable.
    if (m_bDynamic && cObjectId(entity->GetTemplate().Get()).GetValue() != m_nTemplate) return;
    gcReplication replication(gcReplication::RVOP_NET_READ_CRC);
    replication.InitNetRead(&stream, sender, false, m_bLowByte);
    entity->Replicate(replication);
}

void gcMsgAckEntityState::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    cHandle entity;
    entity.Set(gcEntityMsgText::FindEntity(m_nEntity));
    std::snprintf(text, static_cast<size_t>(size), "Entity=%s", gcEntityMsgText::Name(entity));
}
