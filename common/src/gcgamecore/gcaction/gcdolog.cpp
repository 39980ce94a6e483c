#include "gcgamecore/gcaction/gcdolog.h"

cCLASS_STARTUP(gcDoLog);
