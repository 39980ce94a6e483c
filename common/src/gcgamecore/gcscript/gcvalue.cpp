/*
 * Registers gcValue as an expression type whose record adds no fields.
 */
#include "gcgamecore/gcscript/gcvalue.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(gcValue, "Value", 108, cRecord<gcValue, gcExpression, 1, 1>);
