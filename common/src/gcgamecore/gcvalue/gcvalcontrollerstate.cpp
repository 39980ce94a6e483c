/*
 * Holds just the class startup line for gcValControllerState.
 */
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"

cCLASS_STARTUP(gcValControllerState);
