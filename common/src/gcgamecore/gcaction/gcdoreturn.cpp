/*
 * Ends a script with a value by storing it in the running frame and raising the frame's RETURN
 * flag.
 */
#include "gcgamecore/gcaction/gcdoreturn.h"

#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_STARTUP(gcDoReturn);

float gcDoReturn::Execute() {
    gcScriptFrame* frame = Frame();
    // Without a frame the value is not evaluated at all.
    if (!frame) return 0.0f;
    gcValue* value = m_pValue.Get();
    const float result = value ? value->Execute() : 0.0f;
    frame->fReturn = result;
    frame->nFlags |= gcScriptFrame::RETURN;
    return result;
}

#if !defined(KG_FINAL)
void gcDoReturn::Describe(cTextWriter& text) const { text.Append("return"); }
#endif
