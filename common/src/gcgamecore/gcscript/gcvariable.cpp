/*
 * Declares the start-up entries of the variable and variable group classes.
 */
#include "gcgamecore/gcscript/gcvariable.h"

cCLASS_STARTUP(gcVariable);
cCLASS_STARTUP(gcVariableGroup);
