/*
 * Runs the startup registration of the trail geom config class.
 */
#include "gcgamecore/gcentity/gcgeomtrailconfig.h"

#include "ccore/cclass.h"

cCLASS_STARTUP(gcGeomTrailConfig);
