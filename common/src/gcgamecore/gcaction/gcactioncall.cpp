/*
 * Builds the event parameters and the script frame that an action passes on when it raises an
 * event or changes state. Prepare needs a running frame and running event parameters, fills the
 * call's own frame, and picks either the running record or an overridden copy of it. The caller
 * then uses both and calls Finish, the sequence RaiseFunction runs for one event.
 */
#include "gcgamecore/gcaction/gcactioncall.h"

#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

bool gcActionCall::Prepare(const cBaseArray<gcValue>& params, const gcDesiredEventParams* override,
                           eFrame frame, eText text) {
    gcScriptFrame* running = gcScriptContext::GetFrame();
    m_pRunning = gcScriptContext::GetEventParams();
    if (!running || !m_pRunning) return false;
    // The copy comes before the parameters so that evaluated values replace the copied ones; a
    // null entry leaves its parameter as it was.
    if (frame == COPY_OF_RUNNING_FRAME) m_frame = *running;
    for (int i = 0, n = params.GetSize(); i < n && i < gcScriptFrame::MAX_PARAMS; ++i)
        if (gcValue* value = params[i]) m_frame.fParams[i] = value->Execute();
    m_pUsed = m_pRunning;
    if (!override) return true;
    // A struct copy: the record's layout differs between hosts.
    m_copy = *m_pRunning;
    m_pUsed = &m_copy;
    m_bWriteBack = text == WITH_TEXT;
    m_text[0] = 0;
    override->Apply(m_copy, m_frame, m_bWriteBack ? m_text : nullptr, m_bWriteBack ? TEXT_CAPACITY : 0);
    return true;
}

// Carries back bHandled alone; other changes to the copy are dropped. Without an override the
// callee worked on the running record itself, so there is nothing to return.
void gcActionCall::Finish() {
    if (m_bWriteBack && m_pRunning) m_pRunning->bHandled = m_copy.bHandled;
}

#if !defined(KG_FINAL)
void gcActionCall::DescribeOverride(cTextWriter& text, const gcDesiredEventParams* override, bool leading,
                                    const cBaseArray<gcValue>& params, bool always) {
    if (override) override->Describe(text, leading);
    if (!override && !always) return;
    const bool first = params.GetSize() > 0 && params[0] != nullptr;
    text.Append(first ? ", " : " ");
}
#endif

float gcActionCall::RaiseFunction(gcEvent& event, const cBaseArray<gcValue>& params,
                                  const gcDesiredEventParams* override) {
    gcActionCall call;
    if (!call.Prepare(params, override, FRESH_FRAME, WITH_TEXT)) return 0.0f;
    const float result = event.Raise(call.GetEventParams(), call.GetFrame());
    call.Finish();
    return result;
}
