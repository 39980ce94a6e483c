// The start-up sub-list of the script nodes: the bases of actions and values.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(scripts): the runtime's further type records and globals, in the order of their files.
constexpr cStartupFunc gcSCRIPT_ROUTINES[] = {
    cSTARTUP_CLASS(gcAction),
    cSTARTUP_CLASS(gcExpression),
    cSTARTUP_CLASS(gcLValue),
    cSTARTUP_CLASS(gcValue),
};
constinit const cStartupList gcStartup::SCRIPTS = cMakeStartupList("scripts", gcSCRIPT_ROUTINES);
