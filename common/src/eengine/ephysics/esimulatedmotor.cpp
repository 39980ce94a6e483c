/*
 * Registers a cBase class whose record lists no fields of its own.
 */
#include "eengine/ephysics/esimulatedmotor.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eSimulatedMotor, "SimulatedMotor", 609,
              cRecord<eSimulatedMotor, cBase, eSimulatedMotor::VERSION, eSimulatedMotor::VERSION>);
