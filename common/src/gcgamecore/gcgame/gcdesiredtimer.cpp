/*
 * Places the class startup macro for gcDesiredTimer, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredtimer.h"

cCLASS_STARTUP(gcDesiredTimer);
