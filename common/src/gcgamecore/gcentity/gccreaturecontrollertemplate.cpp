#include "gcgamecore/gcentity/gccreaturecontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcCreatureControllerTemplate, "Creature Controller Template", 184,
       cRecord<gcCreatureControllerTemplate, gcEntityControllerTemplate, gcCreatureControllerTemplate::VERSION, 2>);
// clang-format on
