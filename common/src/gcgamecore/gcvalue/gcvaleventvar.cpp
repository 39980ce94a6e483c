/*
 * Gives scripts access to the parameters and temps of the current script frame, and to the handled
 * flag of the current event. Reads without a frame or event give 0, and writes are dropped.
 */
#include "gcgamecore/gcvalue/gcvaleventvar.h"

#include <cstdio>

#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_STARTUP(gcValEventVar);

// Limits params and temps to their last slot, so an index of MAX_TEMPS + 3 uses MAX_TEMPS - 1.
// Other kinds keep their index, but FindSlot returns null for them.
uint32_t gcValEventVar::GetSlot() const {
    uint32_t last = m_nIndex;
    if (m_nKind == KIND_PARAM) last = gcScriptFrame::MAX_PARAMS - 1;
    if (m_nKind == KIND_TEMP) last = gcScriptFrame::MAX_TEMPS - 1;
    return m_nIndex < last ? m_nIndex : last;
}

float* gcValEventVar::FindSlot() const {
    gcScriptFrame* frame = gcScriptContext::GetFrame();
    if (!frame) return nullptr;
    if (m_nKind == KIND_PARAM) return &frame->fParams[GetSlot()];
    if (m_nKind == KIND_TEMP) return &frame->fTemps[GetSlot()];
    return nullptr;
}

float gcValEventVar::Execute() {
    if (m_nKind == KIND_HANDLED) {
        const gcEventParams* params = gcScriptContext::GetEventParams();
        return params && params->bHandled ? 1.0f : 0.0f;
    }
    const float* slot = FindSlot();
    return slot ? *slot : 0.0f;
}

void gcValEventVar::SetValue(float value) {
    if (m_nKind == KIND_HANDLED) {
        // Any value other than 0 marks the event as handled.
        if (gcEventParams* params = gcScriptContext::GetEventParams()) params->bHandled = value != 0.0f;
        return;
    }
    if (float* slot = FindSlot()) *slot = value;
}

#if !defined(KG_FINAL)
void gcValEventVar::Describe(cTextWriter& text) const {
    char line[32];
    if (m_nKind == KIND_PARAM || m_nKind == KIND_TEMP) {
        std::snprintf(line, sizeof(line), m_nKind == KIND_PARAM ? "[Param%i]" : "[Temp%i]",
                      int(GetSlot()) + 1);
        text.Append(line);
    } else if (m_nKind == KIND_HANDLED) {
        text.Append("[EventHandled]");
    } else {
        gcExpressionT::Describe(text);
    }
}
#endif
