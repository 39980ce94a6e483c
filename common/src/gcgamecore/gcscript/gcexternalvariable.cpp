/*
 * Defines the start-up routines for external variables and their groups.
 */
#include "gcgamecore/gcscript/gcexternalvariable.h"

cCLASS_STARTUP(gcExternalVariable);
cCLASS_STARTUP(gcExternalVariableGroup);
