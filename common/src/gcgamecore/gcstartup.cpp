#include "gcgamecore/gcstartup.h"

#include "ccore/cstartup.h"

namespace {

// Each game-core subsystem adds its type records and globals here as it is built.
constexpr cStartupList GAMECORE_LIST = {"game core", nullptr, 0};

}  // namespace

const cStartupList& gcStartup::GetGameCoreList() { return GAMECORE_LIST; }
