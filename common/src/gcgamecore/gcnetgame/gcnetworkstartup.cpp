// The start-up sub-list of the game's network layer.
#include "ccore/cstartup.h"
#include "gcgamecore/gcmsgackplayerstate.h"
#include "gcgamecore/gcmsgassignplayerid.h"
#include "gcgamecore/gcmsgcinematicended.h"
#include "gcgamecore/gcmsgplaycinematic.h"
#include "gcgamecore/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcmsgrequestplayerid.h"
#include "gcgamecore/gcmsgupdatemapstate.h"
#include "gcgamecore/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcstartup.h"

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
