#include "gcgamecore/gcentity/gcgeomtrailcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcGeomTrailController, "GeomTrail Controller", 596,
       cRecord<gcGeomTrailController, gcSubGeomController, gcGeomTrailController::VERSION,
               gcGeomTrailController::VERSION>);
