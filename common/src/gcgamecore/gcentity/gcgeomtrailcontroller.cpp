/*
 * Runs the startup registration of the trail geom controller class.
 */
#include "gcgamecore/gcentity/gcgeomtrailcontroller.h"

#include "ccore/cclass.h"

cCLASS_STARTUP(gcGeomTrailController);
