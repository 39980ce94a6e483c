#include "gcgamecore/gcdolog.h"

cCLASS_STARTUP(gcDoLog);
