// The start-up sub-list of the game's network session.
#include "ccore/cstartup.h"
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"
#include "gcgamecore/gcnetgame/gcmsgconnected.h"
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"
#include "gcgamecore/gcscript/gcstartup.h"

// The session's network message types, by id. The game's and the entities' own message types
// register with their libraries.
constexpr cStartupFunc gcNETWORK_ROUTINES[] = {
    +[] { gcMsgConnected::MsgType(); },
    +[] { gcMsgSynchronize::MsgType(); },
    +[] { gcMsgCheckSynchronization::MsgType(); },
};
constinit const cStartupList gcStartup::NETWORK = cMakeStartupList("game network", gcNETWORK_ROUTINES);
