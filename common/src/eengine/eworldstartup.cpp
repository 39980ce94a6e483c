// The start-up sub-list of the world and scene: rooms, portals, culling, cameras, lights, navigation and the
// geometry bases.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(world and scene): the other type records and globals, in the order of their files.
constexpr cStartupFunc eWORLD_ROUTINES[] = {cSTARTUP_CLASS(eConfigBase)};
constinit const cStartupList eStartup::WORLD = cMakeStartupList("world and scene", eWORLD_ROUTINES);
