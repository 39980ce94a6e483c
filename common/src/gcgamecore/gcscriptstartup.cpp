// The start-up sub-list of the script runtime and game data.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(scripts): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::SCRIPTS = {"scripts"};
