// The start-up sub-list of the script values.
#include "ccore/cstartup.h"
#include "gcgamecore/gcscript/gcstartup.h"

// TODO(script values): the further type records, in the order of their files.
constexpr cStartupFunc gcVALUE_ROUTINES[] = {
    cSTARTUP_CLASS(gcValControllerState),
};
constinit const cStartupList gcStartup::VALUES = cMakeStartupList("script values", gcVALUE_ROUTINES);
