// The start-up sub-list of the script actions for flow, interface and game control.
#include "ccore/cstartup.h"
#include "gcgamecore/gcstartup.h"

// TODO(script actions): the type records and globals, in the order of their files.
constinit const cStartupList gcStartup::FLOW_ACTIONS = {"flow actions"};
