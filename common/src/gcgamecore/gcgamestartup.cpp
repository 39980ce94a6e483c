// The start-up sub-list of the game and its maps.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(game and maps): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::GAME = {"game and maps"};
