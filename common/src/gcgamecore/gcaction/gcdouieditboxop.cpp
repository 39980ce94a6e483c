#include "gcgamecore/gcaction/gcdouieditboxop.h"

cCLASS_STARTUP(gcDoUIEditBoxOp);

float gcDoUIEditBoxOp::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUIEditBoxOp::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".?\?\?( ");
    if (m_nOperation == OP_APPEND || m_nOperation == OP_INSERT) {
        if (const gcStringValue* value = m_pText.Get()) {
            char name[128];
            value->GetName(name, sizeof(name));
            text.Append(name);
        } else {
            text.Append("<none>");
        }
    } else if (m_nOperation == OP_SET_CURSOR || m_nOperation == OP_MOVE_CURSOR) {
        m_value.Describe(text);
    }
    text.Append(" )");
}
#endif
