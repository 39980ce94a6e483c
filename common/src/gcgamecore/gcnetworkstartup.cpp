// The start-up sub-list of the game's network layer.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(network game): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::NETWORK = {"game network"};
