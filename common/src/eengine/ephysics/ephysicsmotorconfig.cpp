/*
 * Registers the motor configuration class, whose own record holds just its name, and copies
 * instances through that same record.
 */
#include "eengine/ephysics/ephysicsmotorconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(ePhysicsMotorConfig, "ePhysicsMotorConfig", 608,
              cRecord<ePhysicsMotorConfig, cBase, ePhysicsMotorConfig::VERSION, ePhysicsMotorConfig::VERSION,
                      cField<&ePhysicsMotorConfig::m_name>>);

void ePhysicsMotorConfig::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
