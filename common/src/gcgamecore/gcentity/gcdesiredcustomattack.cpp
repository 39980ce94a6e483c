/*
 * Adds the class startup entry of gcDesiredCustomAttack through cCLASS_STARTUP.
 */
#include "gcgamecore/gcentity/gcdesiredcustomattack.h"

cCLASS_STARTUP(gcDesiredCustomAttack);
