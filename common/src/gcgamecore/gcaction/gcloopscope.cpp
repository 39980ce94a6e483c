/*
 * Lends a script frame's iterator to a loop: Enter saves it, RunBody sets it for each pass until
 * it returns false, and Leave puts it back.
 */
#include "gcgamecore/gcaction/gcloopscope.h"

#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

bool gcLoopScope::Enter() {
    m_pFrame = gcScriptContext::GetFrame();
    m_fResult = 0.0f;
    if (!m_pFrame) return false;
    m_pSavedIterator = m_pFrame->pIterator;
    return true;
}

bool gcLoopScope::RunBody(cBase* object, gcExpressionList& body) {
    if (!m_pFrame) return false;
    m_pFrame->pIterator = object;
    m_fResult = body.Execute();
    return !m_pFrame->IsReturnOrBreak();
}

void gcLoopScope::Leave() {
    if (!m_pFrame) return;
    m_pFrame->pIterator = m_pSavedIterator;
    // The loop uses up a break, but a return stays flagged for the code around it.
    m_pFrame->nFlags &= ~gcScriptFrame::BREAK;
}
