// The start-up sub-list of the game's network layer.
#include "ccore/cstartup.h"
#include "gcgamecore/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcmsgupdatemapstate.h"
#include "gcgamecore/gcstartup.h"

// The message types, in the order of their files.
// TODO(network game): the further type records and globals, in the order of their files.
constexpr cStartupFunc gcNETWORK_ROUTINES[] = {
    +[] { gcMsgRequestLoadedState::MsgType(); },
    +[] { gcMsgUpdateMapState::MsgType(); },
};
constinit const cStartupList gcStartup::NETWORK = cMakeStartupList("game network", gcNETWORK_ROUTINES);
