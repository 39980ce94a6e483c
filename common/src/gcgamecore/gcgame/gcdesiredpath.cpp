#include "gcgamecore/gcdesiredpath.h"

cCLASS_STARTUP(gcDesiredPath);
