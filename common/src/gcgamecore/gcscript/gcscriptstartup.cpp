// The start-up sub-list of the script runtime and game data.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(scripts): the runtime's further type records and globals, in the order of their files.
constexpr cStartupFunc gcSCRIPT_ROUTINES[] = {
    cSTARTUP_CLASS(gcAction),
    cSTARTUP_CLASS(gcExpression),
};
constinit const cStartupList gcStartup::SCRIPTS = cMakeStartupList("scripts", gcSCRIPT_ROUTINES);
