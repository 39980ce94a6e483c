/*
 * Registers the config set's class, whose record stores the elements on top of the gcNamedSet part
 * and names InitializeAfterRead as its read hook.
 */
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcEntityAnimationConfigSet, "Entity Animation Config Set", 177,
       cRecord<gcEntityAnimationConfigSet, gcNamedSet, gcEntityAnimationConfigSet::VERSION, 1,
               cField<&gcEntityAnimationConfigSet::m_Elements>,
               cOnRead<&gcEntityAnimationConfigSet::InitializeAfterRead>>);
cCLASS_FOREACH(gcEntityAnimationConfigSet);
