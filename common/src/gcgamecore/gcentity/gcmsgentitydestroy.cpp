/*
 * Handles a request to destroy a networked entity: it checks the sender, lets a server pass the
 * message on, then destroys the local copy.
 */
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcentity/gcentitynet.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

void gcMsgEntityDestroy::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    gcEntity* entity = gcEntityMsgText::FindEntity(m_nEntity);
    const bool server = gcNetGame::IsNetGame() && gcNetGame::IsServer();
    // An avatar goes with its player, not at a client's word.
    if (server && entity && entity->IsPlayer(false)) return;
    // Must come before the broadcast, or a refused request would still reach the other machines.
    if (entity && entity->IsNetworked() && !gcEntityNet::SenderControls(MsgType(), *entity, sender)) return;
    if (server)
        gcNetGame::Broadcast(nwConnection::RELIABLE_CHANNEL, *this, gcNetGame::SM_HAS_LOADED_MAP, sender);
    // An entity controlled here is kept, and one already destroyed is not destroyed twice.
    if (entity && entity->IsNetworked() && entity->GetModel().GetWorld() && !entity->IsLocallyControlled() &&
        !entity->IsDestroyed())
        entity->Destroy(cTime());
}
