/*
 * Places the class startup macro for gcDesiredPath, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredpath.h"

cCLASS_STARTUP(gcDesiredPath);
