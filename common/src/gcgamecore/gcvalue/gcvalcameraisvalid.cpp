/*
 * Holds just the class startup line for gcValCameraIsValid.
 */
#include "gcgamecore/gcvalue/gcvalcameraisvalid.h"

cCLASS_STARTUP(gcValCameraIsValid);
