/*
 * Registers the state handler type, whose record adds no fields to gcStateHandlerBase's.
 */
#include "gcgamecore/gcscript/gcstatehandler.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcStateHandler, "State Handler", 209,
       cRecord<gcStateHandler, gcStateHandlerBase, gcStateHandler::VERSION, gcStateHandler::VERSION>);
