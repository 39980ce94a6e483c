#include "gcgamecore/gcvariable.h"

cCLASS_STARTUP(gcVariable);
cCLASS_STARTUP(gcVariableGroup);
