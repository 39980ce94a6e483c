#pragma once
// Calls a script function with up to four parameters and an optional override of the event
// parameters; a return inside the function ends only the function.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoFunction : public gcExpressionT<gcDoFunction, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoFunction";
    static constexpr const char* DISPLAY_NAME = "Function";
    static constexpr int TYPE_ID = 115;
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t TYPE_FLAGS = 0x80;
    static constexpr int MAX_PARAMS = 4;

    explicit gcDoFunction(cBase* owner = nullptr) : gcExpressionT(owner) { m_params.SetSize(MAX_PARAMS); }

    // Raises the function's event on a fresh frame: its result (0.0 for an empty script). A null or
    // stale handle: "gcDoFunction: Selects invalid function." and 0.0. 0.0 outside a script.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_CLOSE | DF_FUNCTION; }
    // "%s( " with the function's name ("???" without one), then the override's text.
    void Describe(cTextWriter& text) const override;
#endif

    cHandleT<gcFunction> m_hFunction;
    cBaseArray<gcValue> m_params{this};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};

    using Params = gcParams<&gcDoFunction::m_params>;
    struct Record;
};

struct gcDoFunction::Record
    : cRecord<gcDoFunction, gcAction, gcDoFunction::VERSION, 2, cField<&gcDoFunction::m_hFunction>,
              cField<&gcDoFunction::m_params>, cFixedSlots<&gcDoFunction::m_params, gcDoFunction::MAX_PARAMS>,
              cField<&gcDoFunction::m_pEventParams>> {};
