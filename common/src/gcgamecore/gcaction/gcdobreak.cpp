/*
 * Raises the BREAK bit in the script frame, keeping its other flags, and yields 0 without a frame.
 */
#include "gcgamecore/gcaction/gcdobreak.h"

#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_STARTUP(gcDoBreak);

float gcDoBreak::Execute() {
    gcScriptFrame* frame = Frame();
    if (!frame) return 0.0f;
    frame->nFlags |= gcScriptFrame::BREAK;
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoBreak::Describe(cTextWriter& text) const { text.Append("break"); }
#endif
