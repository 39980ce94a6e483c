#include "gcgamecore/gcdesiredcustomattack.h"

cCLASS_STARTUP(gcDesiredCustomAttack);
