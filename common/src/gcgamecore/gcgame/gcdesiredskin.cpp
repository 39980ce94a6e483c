#include "gcgamecore/gcdesiredskin.h"

cCLASS_STARTUP(gcDesiredSkin);
