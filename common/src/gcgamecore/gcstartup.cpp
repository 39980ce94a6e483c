#include "gcgamecore/gcscript/gcstartup.h"

#include "ccore/cstartup.h"

namespace {

// One sub-list per library, lowest library first; each library fills its own.
constexpr const cStartupList* SUBLISTS[] = {
    &gcStartup::SCRIPTS,   &gcStartup::SCRIPT_RUNTIME, &gcStartup::GAME_DATA,    &gcStartup::GAME,
    &gcStartup::ENTITIES,  &gcStartup::INTERFACE,      &gcStartup::VALUES,       &gcStartup::FLOW_ACTIONS,
    &gcStartup::WORLD_ACTIONS, &gcStartup::NETWORK,
};

constexpr cStartupList GAMECORE_LIST = cMakeStartupList("game core", SUBLISTS);

}  // namespace

const cStartupList& gcStartup::GetGameCoreList() { return GAMECORE_LIST; }
