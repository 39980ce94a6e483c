/*
 * Registers the L-value type, whose record adds no fields to gcValue's.
 */
#include "gcgamecore/gcscript/gclvalue.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(gcLValue, "L-Value", 109, cRecord<gcLValue, gcValue, 1, 1>);
