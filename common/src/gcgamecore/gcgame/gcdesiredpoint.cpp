#include "gcgamecore/gcdesiredpoint.h"

cCLASS_STARTUP(gcDesiredPoint);
