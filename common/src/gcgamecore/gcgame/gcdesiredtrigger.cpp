/*
 * Places the class startup macro for gcDesiredTrigger, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredtrigger.h"

cCLASS_STARTUP(gcDesiredTrigger);
