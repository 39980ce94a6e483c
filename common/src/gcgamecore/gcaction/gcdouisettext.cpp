#include "gcgamecore/gcaction/gcdouisettext.h"

#include <cstdio>

cCLASS_STARTUP(gcDoUISetText);

float gcDoUISetText::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUISetText::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    if (m_nParamMode == 1) {
        char index[16];
        std::snprintf(index, sizeof(index), "[%u]", static_cast<unsigned>(m_nParamIndex));
        text.Append(index);
    }
    text.Append(".SetText( [");
    char name[256];
    switch (m_nSource) {
        case SOURCE_STRING:
            text.Append(m_string.Describe(name, sizeof(name), false));
            if (m_number.Get()) {
                text.Append(" + ");
                m_number.Describe(text);
            }
            break;
        case SOURCE_VALUE:
            if (const gcStringValue* value = m_pStringValue.Get()) {
                value->GetName(name, sizeof(name));
                text.Append(name);
            } else {
                text.Append("?\?\?");
            }
            break;
        case SOURCE_TABLE:
            if (const gcDesiredStringTable* table = m_pStringTable.Get()) {
                table->Describe(text);
                text.Append("[");
                m_number.Describe(text);
                text.Append("]");
            } else {
                text.Append("?\?\?");
            }
            break;
        default:
            break;
    }
    text.Append("] )");
}
#endif
