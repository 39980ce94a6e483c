// The start-up sub-list of the script actions for flow, interface and game control.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script actions): the further type records, in the order of their files.
constexpr cStartupFunc gcFLOW_ACTION_ROUTINES[] = {
    cSTARTUP_CLASS(gcDoLog),
};
constinit const cStartupList gcStartup::FLOW_ACTIONS =
    cMakeStartupList("flow actions", gcFLOW_ACTION_ROUTINES);
