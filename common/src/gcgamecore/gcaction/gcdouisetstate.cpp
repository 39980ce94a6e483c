#include "gcgamecore/gcaction/gcdouisetstate.h"

cCLASS_STARTUP(gcDoUISetState);

float gcDoUISetState::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUISetState::Describe(cTextWriter& text) const {
    text.Append("UISetStates( ");
    DescribeWidget(text);
    for (uint32_t bits = static_cast<uint32_t>(m_nMask); bits; bits &= bits - 1) text.Append(", ?\?\?");
    text.Append(" )");
}
#endif
