#include "gcgamecore/gcdesiredtimer.h"

cCLASS_STARTUP(gcDesiredTimer);
