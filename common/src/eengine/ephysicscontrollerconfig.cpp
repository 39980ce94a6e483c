/*
 * Registers ePhysicsControllerConfig with a record of a single field, its name, and routes
 * CopyFrom through that same record.
 */
#include "eengine/ephysicscontrollerconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(ePhysicsControllerConfig, "ePhysicsControllerConfig", 573,
              cRecord<ePhysicsControllerConfig, cBase, ePhysicsControllerConfig::VERSION,
                      ePhysicsControllerConfig::VERSION, cField<&ePhysicsControllerConfig::m_name>>);

void ePhysicsControllerConfig::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
