/*
 * Registers the state function type, a named record that stores an id and an event.
 */
#include "gcgamecore/gcscript/gcstatefunction.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcStateFunction, "State Function", 200,
       cRecord<gcStateFunction, cNamed, gcStateFunction::VERSION, gcStateFunction::VERSION,
               cField<&gcStateFunction::m_nId>, cField<&gcStateFunction::m_event>>);
cCLASS_FOREACH(gcStateFunction);
