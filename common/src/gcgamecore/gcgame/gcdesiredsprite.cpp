#include "gcgamecore/gcdesiredsprite.h"

cCLASS_STARTUP(gcDesiredSprite);
