/*
 * Registers a named set that stores its values and runs InitializeAfterRead once they are read.
 */
#include "gcgamecore/gcscript/gcstringset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcStringSet, "String Set", 493,
       cRecord<gcStringSet, gcNamedSet, 1, 1, cField<&gcStringSet::m_Values>,
               cOnRead<&gcStringSet::InitializeAfterRead>>);
cCLASS_FOREACH(gcStringSet);
