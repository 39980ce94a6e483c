/*
 * Registers the class of a hit sphere, recording its node name, its radius and the search flag
 * used in the node lookup.
 */
#include "gcgamecore/gcentity/gcentityattackhelper.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(gcEntityAttackHelper, "Entity Attack Helper", 325,
       cRecord<gcEntityAttackHelper, cBase, gcEntityAttackHelper::VERSION, 2,
               cField<&gcEntityAttackHelper::m_nodeName>, cField<&gcEntityAttackHelper::m_fRadius>,
               cField<&gcEntityAttackHelper::m_bSearchAttached>>);
