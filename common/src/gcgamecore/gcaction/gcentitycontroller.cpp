/*
 * Maps an entity to a controller id: that of its player, -1 without a player, or the local
 * player's id for a null entity.
 */
#include "gcgamecore/gcaction/gcentitycontroller.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcplayer.h"

int GetEntityControllerId(const gcEntity* entity) {
    if (!entity) return gcGame::GetLocalPlayerId();
    const gcPlayer* player = entity->GetPlayer();
    return player ? player->GetControllerId() : -1;
}
