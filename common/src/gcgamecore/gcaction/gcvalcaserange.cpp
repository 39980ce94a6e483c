#include "gcgamecore/gcaction/gcvalcaserange.h"

#include <limits>

#include "gcgamecore/gcaction/gcdoswitch.h"

cCLASS_STARTUP(gcValCaseRange);

float gcValCaseRange::Execute() {
    // A bound of the switch value plus one would match large values, where adding one changes
    // nothing; NaN equals no switch value.
    if (m_pLow.IsEmpty() || m_pHigh.IsEmpty()) return std::numeric_limits<float>::quiet_NaN();
    const float value = gcDoSwitch::s_fSwitchValue;
    const float low = m_pLow.Get()->Execute();
    if (low > value) return low;
    const float high = m_pHigh.Get()->Execute();
    if (high < value) return high;
    return value;
}

#if !defined(KG_FINAL)
void gcValCaseRange::Describe(cTextWriter& text) const { text.Append("-"); }
#endif
