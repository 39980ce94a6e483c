/*
 * Places the class startup macro for gcDesiredSprite, declared in its header.
 */
#include "gcgamecore/gcgame/gcdesiredsprite.h"

cCLASS_STARTUP(gcDesiredSprite);
