#include "gcgamecore/gcentity/gcshadowcontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcShadowController, "Shadow Controller", 491,
       cRecord<gcShadowController, gcSubGeomController, gcShadowController::VERSION,
               gcShadowController::VERSION>);
