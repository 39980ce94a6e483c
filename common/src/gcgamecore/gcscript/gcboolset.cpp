/*
 * Registers gcBoolSet with a record that stores m_Values on top of gcNamedSet and calls
 * InitializeAfterRead on reading.
 */
#include "gcgamecore/gcscript/gcboolset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcBoolSet, "Bool Set", 175,
       cRecord<gcBoolSet, gcNamedSet, 1, 1, cField<&gcBoolSet::m_Values>,
               cOnRead<&gcBoolSet::InitializeAfterRead>>);
