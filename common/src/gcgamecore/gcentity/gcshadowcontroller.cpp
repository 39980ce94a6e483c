/*
 * Registers gcShadowController through cCLASS_STARTUP and holds no other code.
 */
#include "gcgamecore/gcentity/gcshadowcontroller.h"

#include "ccore/cclass.h"

cCLASS_STARTUP(gcShadowController);
