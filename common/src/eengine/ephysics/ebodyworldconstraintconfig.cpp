/*
 * Describes a constraint between a body and the world, with the same version given as current and
 * oldest. GetInstanceType links it to the constraint class, whose Init rejects configs of other
 * types.
 */
#include "eengine/ephysics/ebodyworldconstraintconfig.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ebodyworldconstraint.h"

using eBWCC = eBodyWorldConstraintConfig;

// The file's order differs from the members' order.
cCLASS(
    eBodyWorldConstraintConfig, "BodyWorldConstraintConfig", 605,
    cRecord<eBWCC, ePhysicsConstraintConfig, eBWCC::VERSION, eBWCC::VERSION, cField<&eBWCC::m_vAxis>,
            cField<&eBWCC::m_fAngleLimit>, cField<&eBWCC::m_vLocalPoint>, cField<&eBWCC::m_vLimits>,
            cField<&eBWCC::m_nSubObject>, cField<&eBWCC::m_bPositionLimit>, cField<&eBWCC::m_bAngleLimit>>);

cType* eBodyWorldConstraintConfig::GetInstanceType() const { return eBodyWorldConstraint::Type(); }
