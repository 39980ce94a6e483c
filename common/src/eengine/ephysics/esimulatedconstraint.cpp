/*
 * Registers the base class of simulated constraints, with no record fields of its own.
 */
#include "eengine/ephysics/esimulatedconstraint.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(
    eSimulatedConstraint, "SimulatedConstraint", 606,
    cRecord<eSimulatedConstraint, cBase, eSimulatedConstraint::VERSION, eSimulatedConstraint::VERSION>);
