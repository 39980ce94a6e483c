/*
 * Adds the class startup entry of gcDesiredCustomAnimation through cCLASS_STARTUP.
 */
#include "gcgamecore/gcentity/gcdesiredcustomanimation.h"

cCLASS_STARTUP(gcDesiredCustomAnimation);
