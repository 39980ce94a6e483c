/*
 * Applies a received entity state and, on a net game's server, broadcasts a new message built from
 * the updated entity, not the received bits.
 */
#include "gcgamecore/gcentity/gcmsgupdateentitystatesimulated.h"

#include "gcgamecore/gcnet/gcnetgame.h"

void gcMsgUpdateEntityStateSimulated::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    gcEntity* entity = ReadState(MsgType(), stream, sender);
    if (!entity || !gcNetGame::IsNetGame() || !gcNetGame::IsServer()) return;
    gcMsgUpdateEntityStateSimulated relayed(entity);
    gcNetGame::Broadcast(0, relayed, gcNetGame::SM_HAS_LOADED_MAP, sender);
}
