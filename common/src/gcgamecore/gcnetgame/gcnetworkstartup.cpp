// The start-up sub-list of the game's network session.
#include "ccore/cstartup.h"
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"
#include "gcgamecore/gcnetgame/gcmsgconnected.h"
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"
#include "gcgamecore/gcnetgame/gcnetsession.h"
#include "gcgamecore/gcscript/gcstartup.h"

// The session behind the network game's calls, then its network message types, by id. The
// game's and the entities' own message types register with their libraries.
constexpr cStartupFunc gcNETWORK_ROUTINES[] = {
    +[] { gcNetSession::Install(); },
    +[] { gcMsgConnected::MsgType(); },
    +[] { gcMsgSynchronize::MsgType(); },
    +[] { gcMsgCheckSynchronization::MsgType(); },
};
constinit const cStartupList gcStartup::NETWORK = cMakeStartupList("game network", gcNETWORK_ROUTINES);
