// The start-up sub-list of the game's network layer.
#include "ccore/cstartup.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgcinematicended.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcscript/gcstartup.h"

// The message types, by id.
// TODO(network game): the further message types and globals, in the order of their files.
constexpr cStartupFunc gcNETWORK_ROUTINES[] = {
    +[] { gcMsgAckPlayerState::MsgType(); },     +[] { gcMsgUpdatePlayerState::MsgType(); },
    +[] { gcMsgRequestPlayerId::MsgType(); },    +[] { gcMsgAssignPlayerId::MsgType(); },
    cSTARTUP_CLASS(gcMsgUpdateGameState),        +[] { gcMsgUpdateMapState::MsgType(); },
    +[] { gcMsgPlayCinematic::MsgType(); },      +[] { gcMsgCinematicEnded::MsgType(); },
    +[] { gcMsgRequestLoadedState::MsgType(); },
};
constinit const cStartupList gcStartup::NETWORK = cMakeStartupList("game network", gcNETWORK_ROUTINES);
