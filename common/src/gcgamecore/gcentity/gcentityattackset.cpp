/*
 * Registers the attack set's class, with its elements stored beyond the gcNamedSet part and
 * InitializeAfterRead as the read hook.
 */
#include "gcgamecore/gcentity/gcentityattackset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcEntityAttackSet, "Entity Attack Set", 327,
       cRecord<gcEntityAttackSet, gcNamedSet, gcEntityAttackSet::VERSION, 1,
               cField<&gcEntityAttackSet::m_Elements>, cOnRead<&gcEntityAttackSet::InitializeAfterRead>>);
cCLASS_FOREACH(gcEntityAttackSet);
