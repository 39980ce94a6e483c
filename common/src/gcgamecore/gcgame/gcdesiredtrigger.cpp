#include "gcgamecore/gcdesiredtrigger.h"

cCLASS_STARTUP(gcDesiredTrigger);
