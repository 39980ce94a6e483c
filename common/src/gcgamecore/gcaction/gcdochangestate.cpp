/*
 * Asks the state machine that is now dispatching to change state, handing over parameters,
 * optional event overrides and an optional timer. RepointCopy serves copying: it makes a copied
 * action refer to the machine the copy belongs to.
 */
#include "gcgamecore/gcaction/gcdochangestate.h"

#include "ccore/cassert.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcaction/gcactioncall.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS_STARTUP(gcDoChangeState);

float gcDoChangeState::Execute() {
    gcStateInfo* info = gcStateInfo::GetDispatchingInfo();
    if (!info) {
        cREPORT("ChangeState can only be used from within a statemachine");
        return 0.0f;
    }
    // Stays at -1 when the action has no timer value.
    cTime timer(-1);
    if (gcValue* value = m_pNextTimer.Get()) timer.SetSeconds(value->Execute());
    gcActionCall call;
    // WITHOUT_TEXT also turns off the write-back of the handled flag, so no Finish call follows.
    if (!call.Prepare(m_params, m_pEventParams.Get(), gcActionCall::FRESH_FRAME, gcActionCall::WITHOUT_TEXT))
        return 0.0f;
    info->ChangeState(m_state, call.GetEventParams(), call.GetFrame(), timer, m_bForce);
    return 1.0f;
}

void gcDoChangeState::RepointCopy(const gcDoChangeState& source) {
    const gcStateMachine* from = gcStateMachine::FindMachine(&source);
    // Just a reference into the source's own machine is moved; one into another machine stays. The
    // item pair is kept, so it must name the same state in the copy's machine.
    if (!from || m_state.GetOwner() != from) return;
    // A copy made outside any machine keeps the source's reference.
    if (const gcStateMachine* to = gcStateMachine::FindMachine(this))
        m_state = gcStateRef(to, m_state.GetItemPair());
}

#if !defined(KG_FINAL)
void gcDoChangeState::Describe(cTextWriter& text) const {
    char name[256];
    text.Append(m_bForce ? "ForceChangeState( " : "ChangeState( ");
    text.Append(m_state.Describe(name, sizeof(name), false));
    if (const gcValue* timer = m_pNextTimer.Get()) {
        text.Append(", nextTimer=");
        timer->DescribeLine(text);
    }
    gcActionCall::DescribeOverride(text, m_pEventParams.Get(), true, m_params, true);
}
#endif
