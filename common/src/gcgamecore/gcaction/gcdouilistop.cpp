/*
 * Returns 0 when executed and touches no widget; Describe writes the widget and the value.
 */
#include "gcgamecore/gcaction/gcdouilistop.h"

cCLASS_STARTUP(gcDoUIListOp);

float gcDoUIListOp::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUIListOp::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".?\?\?( ");
    m_value.Describe(text);
    text.Append(" )");
}
#endif
