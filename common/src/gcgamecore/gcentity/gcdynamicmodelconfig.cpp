#include "gcgamecore/gcentity/gcdynamicmodelconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcDynamicModelConfig, "Model", 225,
       cRecord<gcDynamicModelConfig, gcEntityGeomConfig, gcDynamicModelConfig::VERSION,
               gcDynamicModelConfig::VERSION>);
