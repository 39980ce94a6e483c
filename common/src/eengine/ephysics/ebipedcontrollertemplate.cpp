/*
 * Keeps a biped controller's gravity scale and maximum slope within usable ranges and names the
 * controller type that goes with them. ClampValues is a read hook listed after both fields, so it
 * works on loaded data, while CopyFrom takes the other template's values as they stand.
 */
#include "eengine/ephysics/ebipedcontrollertemplate.h"

#include <algorithm>
#include <cmath>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ebipedcontroller.h"

using eBCT = eBipedControllerTemplate;

cCLASS_NOCOPY(
    eBipedControllerTemplate, "BipedControllerTemplate", 567,
    cRecord<eBCT, ePhysicsControllerTemplate, eBCT::VERSION, eBCT::OLDEST_VERSION,
            cField<&eBCT::m_fGravityScale>, cField<&eBCT::m_fMaxSlope>, cOnRead<&eBCT::ClampValues>>);

void eBipedControllerTemplate::CopyFrom(const cBase* source) {
    ePhysicsControllerTemplate::CopyFrom(source);
    if (const auto* other = DynamicCast<eBipedControllerTemplate>(source)) {
        m_fGravityScale = other->m_fGravityScale;
        m_fMaxSlope = other->m_fMaxSlope;
    }
}

void eBipedControllerTemplate::SetMesh(const cHandleT<eDynamicMesh>&) {}

cType* eBipedControllerTemplate::GetControllerType() const { return eBipedController::Type(); }

void eBipedControllerTemplate::ClampValues() {
    if (!std::isfinite(m_fMaxSlope) || m_fMaxSlope < 0.0f || m_fMaxSlope > 90.0f) {
        // NaN needs its own branch because every comparison in std::clamp fails on it and NaN
        // would come back out. Other values go to the nearer bound: -5 becomes 0, and 120 or
        // infinity becomes 90.
        const float slope =
            std::isnan(m_fMaxSlope) ? DEFAULT_MAX_SLOPE : std::clamp(m_fMaxSlope, 0.0f, 90.0f);
        // Logged before the assignment so that the message still shows the rejected value.
        cLogWarning("Biped controller template has maximum slope %g: using %g", double(m_fMaxSlope),
                    double(slope));
        m_fMaxSlope = slope;
    }
    // Infinity falls back to 1 here, not to the limit as with the slope. Finite negative scales
    // are kept, down to -MAX_GRAVITY_SCALE.
    if (!std::isfinite(m_fGravityScale)) {
        cLogWarning("Biped controller template has gravity scale %g: using 1", double(m_fGravityScale));
        m_fGravityScale = 1.0f;
    } else if (std::fabs(m_fGravityScale) > MAX_GRAVITY_SCALE) {
        // A finite but huge scale overflows the fall speed within a frame or two, and the positions
        // and contact queries that follow from it become NaN.
        const float scale = std::clamp(m_fGravityScale, -MAX_GRAVITY_SCALE, MAX_GRAVITY_SCALE);
        cLogWarning("Biped controller template has gravity scale %g: using %g", double(m_fGravityScale),
                    double(scale));
        m_fGravityScale = scale;
    }
}
