/*
 * Places the class startup macro for gcDesiredSkin, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredskin.h"

cCLASS_STARTUP(gcDesiredSkin);
