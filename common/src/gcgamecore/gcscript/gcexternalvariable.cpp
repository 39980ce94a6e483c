#include "gcgamecore/gcexternalvariable.h"

cCLASS_STARTUP(gcExternalVariable);
cCLASS_STARTUP(gcExternalVariableGroup);
