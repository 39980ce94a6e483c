// The start-up sub-list of the script actions on entities and the world.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script actions): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::WORLD_ACTIONS = {"world actions"};
