/*
 * Evaluates a value once, runs the first case that accepts it, and runs the default when none
 * does. The value reaches the cases through the static s_fSwitchValue, which gcDoSwitchCase
 * compares with its conditions.
 */
#include "gcgamecore/gcaction/gcdoswitch.h"

#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_STARTUP(gcDoSwitch);

float gcDoSwitch::Execute() {
    gcScriptContext* context = gcScriptContext::GetCurrent();
    gcScriptFrame* frame = Frame();
    if (!context || !frame) return 0.0f;
    gcValue* value = m_pValue.Get();
    s_fSwitchValue = value ? value->Execute() : 0.0f;
    // RunCases changes the context's current expression, so the old one is kept here and put back
    // after the default.
    gcExpression* previous = context->GetExpression();
    const bool taken = RunCases(*context, *frame);
    if (!taken) m_default.Execute();
    context->SetExpression(previous);
    // A break ends this switch only, so its flag is cleared here, while a RETURN flag stays set
    // for the callers.
    frame->nFlags &= ~gcScriptFrame::BREAK;
    return taken ? 1.0f : 0.0f;
}

bool gcDoSwitch::RunCases(gcScriptContext& context, const gcScriptFrame& frame) {
    for (gcExpression* node = m_cases.GetFirst(); node; node = node->GetNext()) {
        // Counts as taken, which also keeps the default from running after a return or break.
        if (frame.IsReturnOrBreak()) return true;
        context.SetExpression(node);
        gcScriptDebugHooks::Notify(gcScriptDebugHooks::NODE_RUN, context.GetEvent(), node);
        if (node->Execute() != 0.0f) return true;
    }
    return false;
}

#if !defined(KG_FINAL)
void gcDoSwitch::Describe(cTextWriter& text) const { text.Append("switch"); }
#endif
