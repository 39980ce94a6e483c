/*
 * Exposes one numeric parameter of a text control; an unresolved control reads 0 and ignores
 * writes, while an index above INT32_MAX, such as 4294967295, reaches the control as -1.
 */
#include "gcgamecore/gcvalue/gcvaluitextparam.h"

#include <cstdint>

#include "ccore/cstrutil.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

cCLASS_STARTUP(gcValUITextParam);

namespace {

// Indexes past the int range are outside every control's parameters.
int ParamIndex(uint32_t index) { return index > uint32_t(INT32_MAX) ? -1 : int(index); }

}  // namespace

float gcValUITextParam::Execute() {
    const gcUITextControl* control = Resolve<gcUITextControl>();
    return control ? control->GetNumericParam(ParamIndex(m_nParam)) : 0.0f;
}

void gcValUITextParam::SetValue(float value) {
    if (gcUITextControl* control = Resolve<gcUITextControl>())
        control->SetNumericParam(ParamIndex(m_nParam), value);
}

#if !defined(KG_FINAL)
void gcValUITextParam::Describe(cTextWriter& text) const {
    // The longest suffix, .TextParam[-2147483648], takes 23 characters and a terminator, so 32 is
    // enough.
    char suffix[32];
    cStrFormatN(suffix, sizeof(suffix), ".TextParam[%i]", int(m_nParam));
    DescribeAs(text, suffix);
}
#endif
