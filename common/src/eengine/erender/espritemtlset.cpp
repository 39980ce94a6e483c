/*
 * Registers a sprite material set whose record adds nothing to eMaterialSet.
 */
#include "eengine/erender/espritemtlset.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eSpriteMtlSet, "Sprite Material Set", 41,
       cRecord<eSpriteMtlSet, eMaterialSet, eSpriteMtlSet::VERSION, eSpriteMtlSet::VERSION>);
