#include "gcgamecore/gcentity/gcgeomtrailconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(
    gcGeomTrailConfig, "GeomTrail", 597,
    cRecord<gcGeomTrailConfig, gcEntityGeomConfig, gcGeomTrailConfig::VERSION, gcGeomTrailConfig::VERSION>);
