// The start-up sub-list of the user interface.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(user interface): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::INTERFACE = {"user interface"};
