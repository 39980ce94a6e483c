/*
 * Points a player at a viewport, both chosen by script index. A player or viewport that fails its
 * lookup ends the run, while an inactive viewport only brings a warning and is set all the same.
 * The result is 0 in every case.
 */
#include "gcgamecore/gcaction/gcdoplayersetviewport.h"

#include "ccore/clog.h"
#include "gcgamecore/gcaction/gcplayeraction.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"

cCLASS_STARTUP(gcDoPlayerSetViewport);

float gcDoPlayerSetViewport::Execute() {
    constexpr const char* ACTION = "PlayerSetViewport";
    gcPlayer* player = gcPlayerAction::Player(m_player, ACTION);
    if (!player) return 0.0f;
    // The limit is the highest index allowed, not the count: with 4 viewports it would be 3. A
    // negative result means the index was refused.
    const int viewport = gcPlayerAction::Index(m_viewport, gcViewport::MAX_VIEWPORTS - 1, ACTION, "viewport");
    if (viewport < 0) return 0.0f;
    // Without the program's start-up (tools, a bare map run) the table is not made: inactive.
    const gcViewport* view = gcViewport::Get(viewport);
    if (!view || !view->IsActive())
        cLogWarning("Setting Player[%i] to inactive viewport [%i]", player->GetIndex(), viewport);
    player->SetViewport(viewport);
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoPlayerSetViewport::Describe(cTextWriter& text) const {
    text.Append("Player[");
    m_player.Describe(text);
    text.Append("].SetViewport( ");
    m_viewport.Describe(text);
    text.Append(" )");
}
#endif
