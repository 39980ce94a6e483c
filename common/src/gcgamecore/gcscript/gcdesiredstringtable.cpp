/*
 * Sets up the class startup of gcDesiredStringTable.
 */
#include "gcgamecore/gcscript/gcdesiredstringtable.h"

cCLASS_STARTUP(gcDesiredStringTable);
