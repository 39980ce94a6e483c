#pragma once
// Calls a function of a state machine with up to four parameters and an optional override of the
// event parameters. A copy inside another machine names that machine's function of the same item
// when the source named its own machine's.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstateref.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoStateFunction : public gcExpressionT<gcDoStateFunction, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoStateFunction";
    static constexpr const char* DISPLAY_NAME = "State Function";
    static constexpr int TYPE_ID = 201;
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t TYPE_FLAGS = 0x80;
    static constexpr int MAX_PARAMS = 4;

    explicit gcDoStateFunction(cBase* owner = nullptr) : gcExpressionT(owner) {
        m_params.SetSize(MAX_PARAMS);
    }

    // Raises the state function's event on a fresh frame: its result. A reference to no function:
    // "DoStateFunction: Selects invalid function" and 0.0. 0.0 outside a script.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_CLOSE | DF_FUNCTION; }
    // "%s( " with the reference's text, then the override's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcStateFunctionRef m_function;
    cBaseArray<gcValue> m_params{this};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};

    using Params = gcParams<&gcDoStateFunction::m_params>;
    struct Record;

private:
    // After a copy: a reference to the source's own machine names the copy's.
    void RepointCopy(const gcDoStateFunction& source);
};

struct gcDoStateFunction::Record
    : cRecord<gcDoStateFunction, gcAction, gcDoStateFunction::VERSION, 2,
              cField<&gcDoStateFunction::m_function>, cField<&gcDoStateFunction::m_params>,
              cFixedSlots<&gcDoStateFunction::m_params, gcDoStateFunction::MAX_PARAMS>,
              cField<&gcDoStateFunction::m_pEventParams>, cOnCopy<&gcDoStateFunction::RepointCopy>> {};
