/*
 * Places the class startup macro for gcDesiredPortal, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredportal.h"

cCLASS_STARTUP(gcDesiredPortal);
