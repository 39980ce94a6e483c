#pragma once
// Inside a state's message handler: passes the message being handled to the parent state's
// handlers, with a copy of the running frame, up to four parameters and an optional override of
// the event parameters.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoStateParentHandler : public gcExpressionT<gcDoStateParentHandler, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoStateParentHandler";
    static constexpr const char* DISPLAY_NAME = "State Parent Handler";
    static constexpr int TYPE_ID = 694;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 0x80;
    static constexpr int MAX_PARAMS = 4;

    explicit gcDoStateParentHandler(cBase* owner = nullptr) : gcExpressionT(owner) {
        m_params.SetSize(MAX_PARAMS);
    }

    // The dispatch of the current message to the parent of the state being dispatched: its result.
    // Outside a dispatch "Parent state handlers can only be used from within a statemachine.",
    // without a state "Parent state handlers error. Current state is not valid.", each 0.0; 0.0
    // without a report for a state without a parent, and outside a script.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_CLOSE | DF_FUNCTION; }
    // "ParentHandler( ", then the override's text.
    void Describe(cTextWriter& text) const override;
#endif

    cBaseArray<gcValue> m_params{this};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};

    using Params = gcParams<&gcDoStateParentHandler::m_params>;
    struct Record;
};

struct gcDoStateParentHandler::Record
    : cRecord<gcDoStateParentHandler, gcAction, gcDoStateParentHandler::VERSION, 1,
              cField<&gcDoStateParentHandler::m_params>,
              cFixedSlots<&gcDoStateParentHandler::m_params, gcDoStateParentHandler::MAX_PARAMS>,
              cField<&gcDoStateParentHandler::m_pEventParams>> {};
