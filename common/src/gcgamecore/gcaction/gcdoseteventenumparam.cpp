/*
 * Resolves the action's enumeration entry into one slot of the running script frame. Without a
 * frame there is no slot to fill, and the result is still 1.
 */
#include "gcgamecore/gcaction/gcdoseteventenumparam.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_STARTUP(gcDoSetEventEnumParam);

float gcDoSetEventEnumParam::Execute() {
    gcScriptFrame* frame = Frame();
    if (!frame) return 1.0f;
    // Valid slots run from 0 to MAX_ENUM_ENTRIES - 1; the test keeps Resolve from being handed a
    // slot outside the frame's array.
    if (m_nIndex < 0 || m_nIndex >= gcScriptFrame::MAX_ENUM_ENTRIES) {
        char text[128];
        std::snprintf(text, sizeof(text), "%s: Enumeration entry index [%i] is out of range", TYPE_NAME,
                      static_cast<int>(m_nIndex));
        cREPORT(text);
        return 0.0f;
    }
    m_entry.Resolve(frame->EnumEntries[m_nIndex]);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoSetEventEnumParam::Describe(cTextWriter& text) const {
    text.Append("??? = ");
    m_entry.Describe(text);
}
#endif
