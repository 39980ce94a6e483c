/*
 * Places the class startup macro for gcDynamicModelConfig, and nothing else.
 */
#include "gcgamecore/gcentity/gcdynamicmodelconfig.h"

#include "ccore/cclass.h"

cCLASS_STARTUP(gcDynamicModelConfig);
