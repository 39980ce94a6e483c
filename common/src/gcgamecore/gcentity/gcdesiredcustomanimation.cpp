#include "gcgamecore/gcdesiredcustomanimation.h"

cCLASS_STARTUP(gcDesiredCustomAnimation);
