/*
 * Puts text into a UI text control, taken from a stored string, a string value or an entry of a
 * string table, as m_nSource chooses. Execute returns 0 and leaves the control untouched when the
 * control, the table or the entry can't be found; otherwise it returns 1. Describe writes the same
 * choice as readable script text in builds without KG_FINAL.
 */
#include "gcgamecore/gcaction/gcdouisettext.h"

#include <cstdint>
#include <cstdio>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcscript/gcstring.h"
#include "gcgamecore/gcscript/gcstringtable.h"

cCLASS_STARTUP(gcDoUISetText);

float gcDoUISetText::Execute() {
    gcUITextControl* control = ResolveWidget();
    if (!control) return 0.0f;
    // A stored index past the 32-bit range stays past every parameter, never the whole text.
    const int param = m_nParamMode != 1                                  ? -1
                      : m_nParamIndex > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX
                                                                         : static_cast<int>(m_nParamIndex);
    // By now param is -1 for the whole text, or the index of one parameter. A stored 3000000000
    // has become 2147483647, where a plain cast would have made it negative.
    switch (m_nSource) {
        case SOURCE_STRING:
            control->SetTextString(m_string, gcOperation::Int(m_number), param);
            break;
        case SOURCE_VALUE:
            control->SetTextValue(m_pStringValue.Get(), param);
            break;
        case SOURCE_TABLE: {
            const gcDesiredStringTable* selection = m_pStringTable.Get();
            const gcStringTable* table = selection ? selection->ResolveAs(true) : nullptr;
            if (!table) return 0.0f;
            // An unset number reads as 0, so a table without a number shows its entry 0.
            const int32_t index = gcOperation::Index(m_number);
            if (index < 0 || index >= table->GetNumStrings()) return 0.0f;
            const gcString* string = table->GetString(index);
            if (!string) return 0.0f;
            control->SetTextString(gcStringRef(table, string->m_Handle), 0, param);
            break;
        }
        default:
            break;
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetText::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    if (m_nParamMode == 1) {
        // The longest text, "[4294967295]", takes 13 bytes with its terminator.
        char index[16];
        std::snprintf(index, sizeof(index), "[%u]", static_cast<unsigned>(m_nParamIndex));
        text.Append(index);
    }
    text.Append(".SetText( [");
    char name[256];
    switch (m_nSource) {
        case SOURCE_STRING:
            text.Append(m_string.Describe(name, sizeof(name), false));
            // Left out when unset; Execute passes 0 for it then.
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
