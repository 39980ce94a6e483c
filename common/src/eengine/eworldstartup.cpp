// The start-up sub-list of the world and scene: rooms, portals, culling, cameras, lights, navigation and the
// geometry bases.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(world and scene): the type records and globals, in the order of their files.
constinit const cStartupList eStartup::WORLD = {"world and scene"};
