/*
 * Registers gcShadowConfig through cCLASS_STARTUP and holds no other code.
 */
#include "gcgamecore/gcentity/gcshadowconfig.h"

#include "ccore/cclass.h"

cCLASS_STARTUP(gcShadowConfig);
