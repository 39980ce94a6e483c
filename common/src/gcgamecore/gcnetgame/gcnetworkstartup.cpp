// The start-up sub-list of the game's network session.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(network game): the session's type records and globals, in the order of their files. The
// game's own message types register with the game (gcgamestartup.cpp).
constinit const cStartupList gcStartup::NETWORK = {"game network"};
