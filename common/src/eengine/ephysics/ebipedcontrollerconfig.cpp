/*
 * Keeps a biped controller's mass on top of the base config, copies it between configs of this
 * type, and hands it out as an inverse.
 */
#include "eengine/ephysics/ebipedcontrollerconfig.h"

#include <cmath>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"

using eBCC = eBipedControllerConfig;

cCLASS_NOCOPY(eBipedControllerConfig, "BipedControllerConfig", 576,
              cRecord<eBCC, ePhysicsControllerConfig, eBCC::VERSION, eBCC::OLDEST_VERSION,
                      cOnRead<&eBCC::ReadOldMask, 2, 3>, cField<&eBCC::m_fMass, 3>>);

void eBipedControllerConfig::CopyFrom(const cBase* source) {
    ePhysicsControllerConfig::CopyFrom(source);
    if (const auto* other = DynamicCast<eBipedControllerConfig>(source)) m_fMass = other->m_fMass;
}

float eBipedControllerConfig::GetInverseMass() const {
    // A mass of 4 gives 0.25, while a zero, negative, infinite or NaN mass gives 0.
    return std::isfinite(m_fMass) && m_fMass > 0.0f ? 1.0f / m_fMass : 0.0f;
}
