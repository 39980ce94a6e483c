/*
 * Sets up the class startup of gcDesiredTableTemplate.
 */
#include "gcgamecore/gcscript/gcdesiredtabletemplate.h"

cCLASS_STARTUP(gcDesiredTableTemplate);
