/*
 * Registers the constraint configuration class, whose own record holds just its name, and copies
 * instances through that same record.
 */
#include "eengine/ephysics/ephysicsconstraintconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(ePhysicsConstraintConfig, "ePhysicsConstraintConfig", 604,
              cRecord<ePhysicsConstraintConfig, cBase, ePhysicsConstraintConfig::VERSION,
                      ePhysicsConstraintConfig::VERSION, cField<&ePhysicsConstraintConfig::m_name>>);

void ePhysicsConstraintConfig::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
