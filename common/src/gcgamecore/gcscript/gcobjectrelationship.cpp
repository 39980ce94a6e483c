/*
 * Registers the object relationship type through the no-copy macro; its record stores a single
 * relation on top of cBase.
 */
#include "gcgamecore/gcscript/gcobjectrelationship.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(gcObjectRelationship, "Object Relationship", 305,
              cRecord<gcObjectRelationship, cBase, gcObjectRelationship::VERSION,
                      gcObjectRelationship::VERSION, cField<&gcObjectRelationship::m_Relation>>);
cCLASS_FOREACH(gcObjectRelationship);
