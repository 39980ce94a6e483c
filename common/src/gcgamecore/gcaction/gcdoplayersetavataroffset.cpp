/*
 * Sets a player's avatar offset from three script numbers. It returns 0 when no player is found
 * and 1 once the offset is set, and all three components are replaced together.
 */
#include "gcgamecore/gcaction/gcdoplayersetavataroffset.h"

#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcaction/gcplayeraction.h"
#include "gcgamecore/gcgame/gcplayer.h"

cCLASS_STARTUP(gcDoPlayerSetAvatarOffset);

float gcDoPlayerSetAvatarOffset::Execute() {
    gcPlayer* player = gcPlayerAction::Player(m_player, "PlayerSetAvatarOffset");
    if (!player) return 0.0f;
    // C++ does not fix the order in which these arguments are evaluated, so the three values must
    // not rely on each other's side effects.
    player->SetAvatarOffset(mVector3(gcEntityAction::Number(m_offsetX), gcEntityAction::Number(m_offsetY),
                                     gcEntityAction::Number(m_offsetZ)));
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoPlayerSetAvatarOffset::Describe(cTextWriter& text) const {
    text.Append("Player[");
    m_player.Describe(text);
    text.Append("].SetAvatarOffset( ");
    m_offsetX.Describe(text);
    text.Append(", ");
    m_offsetY.Describe(text);
    text.Append(", ");
    m_offsetZ.Describe(text);
    text.Append(" )");
}
#endif
