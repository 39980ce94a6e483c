/*
 * Sets up the class startup of gcConstant and gcConstantGroup.
 */
#include "gcgamecore/gcscript/gcconstant.h"

cCLASS_STARTUP(gcConstant);
cCLASS_STARTUP(gcConstantGroup);
