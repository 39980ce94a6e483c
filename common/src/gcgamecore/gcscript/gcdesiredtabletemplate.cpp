#include "gcgamecore/gcdesiredtabletemplate.h"

cCLASS_STARTUP(gcDesiredTableTemplate);
