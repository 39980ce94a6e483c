/*
 * Tracks which script is running by linking contexts that live on the C++ stack. The constructor
 * makes a context current and the destructor puts the previous one back, so contexts must end in
 * the reverse order of their creation. Dump and Break look at the innermost one to describe it or
 * to tell the debug hooks about it.
 */
#include "gcgamecore/gcscript/gcscriptcontext.h"

#include "ccore/cbase.h"
#include "ccore/cstrutil.h"
#include "ccore/ctype.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpression.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

gcScriptContext::gcScriptContext(gcEventParams* params, gcScriptFrame* frame, gcEvent* event)
    : m_pPrevious(s_pCurrent), m_pEvent(event), m_pParams(params), m_pFrame(frame) {
    s_pCurrent = this;
    ++s_nDepth;
    // Flow state left in the frame by an earlier run would otherwise carry over into this one.
    if (frame) frame->ClearFlow();
}

gcScriptContext::~gcScriptContext() {
    // The context is unlinked before the hooks are told, so a hook that asks for the current
    // context sees the outer one.
    s_pCurrent = m_pPrevious;
    --s_nDepth;
    if (m_pEvent) gcScriptDebugHooks::Notify(gcScriptDebugHooks::SCRIPT_FINISHED, m_pEvent);
}

// Starts with the caller's text and appends the event, the expression and the participants of the
// current context. With no context the output is the text alone, and null text gives an empty
// string.
void gcScriptContext::Dump(const char* text, char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    if (!text) return;
    cStrCopyN(out, text, size);
    const gcScriptContext* context = s_pCurrent;
    if (!context) return;
    char line[256];
    cStrCatN(out, "\r\n--------------------\r\n", size);
    if (context->m_pEvent) {
        context->m_pEvent->GetFullName(line, sizeof(line));
    } else {
        cStrCopyN(line, "<none>", sizeof(line));
    }
    cStrCatFormatN(out, size, "Event: [ %s ]\r\n", line);
#if !defined(KG_FINAL)
    if (context->m_pCurrentExpression) {
        cTextWriter writer(line, sizeof(line));
        context->m_pCurrentExpression->DescribeLine(writer);
        cStrCatFormatN(out, size, "Script: [ %s ]\r\n", line);
    }
#endif
    if (!context->m_pParams) return;
    for (const cBase* participant : context->m_pParams->pParticipants) {
        if (!participant) continue;
        // Cleared for each participant, because in a KG_FINAL build no name is fetched and the
        // last line's text would show instead.
        line[0] = 0;
#if !defined(KG_FINAL)
        participant->GetName(line, sizeof(line));
#endif
        const char* typeName = participant->GetType()->GetDisplayName();
        cStrCatFormatN(out, size, "???: %s <%s>\r\n", line, typeName ? typeName : "");
    }
}

bool gcScriptContext::Break(bool testOnly) {
    if (!s_pCurrent) return false;
    // A test tells whether a script is running without notifying the hooks.
    if (testOnly) return true;
    // The "Events" trace channel records nothing in this build; the observers hear of it.
    gcScriptDebugHooks::Notify(gcScriptDebugHooks::BREAK, s_pCurrent->m_pEvent,
                               s_pCurrent->m_pCurrentExpression);
    return true;
}
