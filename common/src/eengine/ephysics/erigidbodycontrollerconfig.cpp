/*
 * Registers the rigid body variant of the simulated controller config, whose record adds no fields
 * of its own and whose copying is left entirely to the base.
 */
#include "eengine/ephysics/erigidbodycontrollerconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eRigidBodyControllerConfig, "RigidBodyControllerConfig", 575,
              cRecord<eRigidBodyControllerConfig, eSimulatedControllerConfig,
                      eRigidBodyControllerConfig::VERSION, eRigidBodyControllerConfig::VERSION>);

void eRigidBodyControllerConfig::CopyFrom(const cBase* source) {
    eSimulatedControllerConfig::CopyFrom(source);
}
