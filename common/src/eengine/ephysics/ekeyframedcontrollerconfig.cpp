/*
 * Registers the keyframed controller config as a recorded class and copies it through its base
 * alone, naming no fields of its own.
 */
#include "eengine/ephysics/ekeyframedcontrollerconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eKeyframedControllerConfig, "KeyframedControllerConfig", 613,
              cRecord<eKeyframedControllerConfig, ePhysicsControllerConfig,
                      eKeyframedControllerConfig::VERSION, eKeyframedControllerConfig::VERSION>);

void eKeyframedControllerConfig::CopyFrom(const cBase* source) { ePhysicsControllerConfig::CopyFrom(source); }
