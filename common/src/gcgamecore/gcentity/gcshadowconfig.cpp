#include "gcgamecore/gcentity/gcshadowconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcShadowConfig, "Shadow", 490,
       cRecord<gcShadowConfig, gcEntityGeomConfig, gcShadowConfig::VERSION, gcShadowConfig::VERSION>);
