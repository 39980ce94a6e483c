/*
 * Passes the message being dispatched on to the parent of the current state. The info, the state
 * and the message all come from static functions of gcStateInfo, so the action works only while a
 * dispatch is running. gcActionCall prepares the event parameters and the frame for the nested
 * dispatch.
 */
#include "gcgamecore/gcaction/gcdostateparenthandler.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcactioncall.h"
#include "gcgamecore/gcscript/gcstate.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS_STARTUP(gcDoStateParentHandler);

float gcDoStateParentHandler::Execute() {
    gcStateInfo* info = gcStateInfo::GetDispatchingInfo();
    if (!info) {
        cREPORT("Parent state handlers can only be used from within a statemachine.");
        return 0.0f;
    }
    const gcState* state = gcStateInfo::GetDispatchState();
    if (!state) {
        cREPORT("Parent state handlers error. Current state is not valid.");
        return 0.0f;
    }
    gcState* parent = state->m_ParentState.GetItem();
    // A state without a parent is an ordinary case, so it gives 0 without a report.
    if (!parent) return 0.0f;
    gcActionCall call;
    if (!call.Prepare(m_params, m_pEventParams.Get(), gcActionCall::COPY_OF_RUNNING_FRAME,
                      gcActionCall::WITH_TEXT))
        return 0.0f;
    // A copy: the dispatch below replaces the message being dispatched.
    const gcEnumerationEntryRef message = gcStateInfo::GetDispatchMessage();
    const float result = info->DispatchMessage(parent, message, call.GetEventParams(), call.GetFrame());
    // Finish comes after the dispatch, which still uses the parameters and the frame that call
    // supplies.
    call.Finish();
    return result;
}

#if !defined(KG_FINAL)
void gcDoStateParentHandler::Describe(cTextWriter& text) const {
    text.Append("ParentHandler( ");
    gcActionCall::DescribeOverride(text, m_pEventParams.Get(), false, m_params, false);
}
#endif
