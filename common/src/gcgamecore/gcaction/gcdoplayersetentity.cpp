/*
 * Gives a player the entity that a script selects. On a client it returns 0 before any value is
 * read; elsewhere it returns 0 if no player is found and 1 once the entity has been passed on.
 */
#include "gcgamecore/gcaction/gcdoplayersetentity.h"

#include "gcgamecore/gcaction/gcplayeraction.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcnetgame.h"

cCLASS_STARTUP(gcDoPlayerSetEntity);

float gcDoPlayerSetEntity::Execute() {
    if (gcNetGame::IsClient()) return 0.0f;
    gcPlayer* player = gcPlayerAction::Player(m_player, "PlayerSetEntity");
    if (!player) return 0.0f;
    player->SetEntity(m_entity.ResolveAs(true));
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoPlayerSetEntity::Describe(cTextWriter& text) const {
    text.Append("Player[");
    m_player.Describe(text);
    text.Append("].SetEntity( ");
    m_entity.Describe(text);
    text.Append(" )");
}
#endif
