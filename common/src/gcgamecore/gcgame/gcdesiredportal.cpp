#include "gcgamecore/gcdesiredportal.h"

cCLASS_STARTUP(gcDesiredPortal);
