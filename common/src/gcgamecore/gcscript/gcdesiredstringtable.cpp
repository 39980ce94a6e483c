#include "gcgamecore/gcdesiredstringtable.h"

cCLASS_STARTUP(gcDesiredStringTable);
