/*
 * Places the class startup macro for gcDesiredPoint, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredpoint.h"

cCLASS_STARTUP(gcDesiredPoint);
