/*
 * Registers the function type, whose record stores an event, and defines its group's start-up
 * routine.
 */
#include "gcgamecore/gcscript/gcfunction.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcFunction, "Function", 116,
       cRecord<gcFunction, cObject, gcFunction::VERSION, gcFunction::VERSION, cField<&gcFunction::m_event>>);
cCLASS_FOREACH(gcFunction);
cCLASS_STARTUP(gcFunctionGroup);
