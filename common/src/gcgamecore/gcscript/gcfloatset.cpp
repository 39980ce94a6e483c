/*
 * Registers the float set's record, a named set plus its values, with a step run on read.
 */
#include "gcgamecore/gcscript/gcfloatset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcFloatSet, "Float Set", 174,
       cRecord<gcFloatSet, gcNamedSet, 1, 1, cField<&gcFloatSet::m_Values>,
               cOnRead<&gcFloatSet::InitializeAfterRead>>);
