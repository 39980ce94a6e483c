#pragma once
// Inside a state machine's handler: requests a change of the running machine to a state, with the
// next state timer, up to four parameters and an optional override of the event parameters
// (whose string a state change does not carry). A copy inside another machine names that
// machine's state of the same item when the source named its own machine's.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstateref.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoChangeState : public gcExpressionT<gcDoChangeState, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoChangeState";
    static constexpr const char* DISPLAY_NAME = "Change State";
    static constexpr int TYPE_ID = 194;
    static constexpr uint32_t VERSION = 4;
    static constexpr int MAX_PARAMS = 4;

    explicit gcDoChangeState(cBase* owner = nullptr) : gcExpressionT(owner) { m_params.SetSize(MAX_PARAMS); }

    // Hands the change to the machine being dispatched, with -1 ticks without a timer value, else
    // the value's seconds in ticks (saturated; 0 for NaN): 1.0, also when the machine refuses the
    // state. Outside a dispatch "ChangeState can only be used from within a statemachine" and 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_CLOSE | DF_FUNCTION; }
    // "%sChangeState( %s" with "Force" and the state's text, ", nextTimer=" and the timer's line,
    // the override's text led by ", ", then ", " or " ".
    void Describe(cTextWriter& text) const override;
#endif

    gcStateRef m_state;
    cBasePtr<gcValue> m_pNextTimer{this};
    cBaseArray<gcValue> m_params{this};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};
    bool m_bForce = false;

    using Params = gcParams<&gcDoChangeState::m_params>;
    struct Record;

private:
    // After a copy: a reference to the source's own machine names the copy's.
    void RepointCopy(const gcDoChangeState& source);
};

struct gcDoChangeState::Record
    : cRecord<gcDoChangeState, gcAction, gcDoChangeState::VERSION, 4, cField<&gcDoChangeState::m_state>,
              cField<&gcDoChangeState::m_pNextTimer>, cField<&gcDoChangeState::m_params>,
              cFixedSlots<&gcDoChangeState::m_params, gcDoChangeState::MAX_PARAMS>,
              cField<&gcDoChangeState::m_pEventParams>, cField<&gcDoChangeState::m_bForce>,
              cOnCopy<&gcDoChangeState::RepointCopy>> {};
