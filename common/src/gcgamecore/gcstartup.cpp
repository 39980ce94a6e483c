#include "gcgamecore/gcscript/gcstartup.h"

#include "ccore/cstartup.h"

namespace {

// One sub-list per subsystem, in subsystem order; each subsystem fills its own.
constexpr const cStartupList* SUBLISTS[] = {
    &gcStartup::GAME,          &gcStartup::SCRIPTS,   &gcStartup::SCRIPT_RUNTIME, &gcStartup::GAME_DATA,
    &gcStartup::ENTITIES,      &gcStartup::INTERFACE, &gcStartup::VALUES,         &gcStartup::FLOW_ACTIONS,
    &gcStartup::WORLD_ACTIONS, &gcStartup::NETWORK,
};

constexpr cStartupList GAMECORE_LIST = cMakeStartupList("game core", SUBLISTS);

}  // namespace

const cStartupList& gcStartup::GetGameCoreList() { return GAMECORE_LIST; }
