#pragma once
// Ends the running script with a value: the frame's return value and its return flag, which every
// enclosing list, loop and switch of the run stops on.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoReturn : public gcExpressionT<gcDoReturn, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoReturn";
    static constexpr const char* DISPLAY_NAME = "Return";
    static constexpr int TYPE_ID = 119;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoReturn(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Stores the value (0.0 without one) as the frame's return value, sets the return flag and
    // answers the value. 0.0 outside a script, with nothing evaluated.
    float Execute() override;
#if !defined(KG_FINAL)
    // Name first, a blank, the value.
    int GetFlags() const override { return DF_FUNCTION | DF_BLANK; }
    uint32_t GetColor() const override { return 0xff400080u; }
    // "return".
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcValue> m_pValue{this};

    using Params = gcParams<&gcDoReturn::m_pValue>::GetOnlyZero;
    struct Record;
};

struct gcDoReturn::Record
    : cRecord<gcDoReturn, gcAction, gcDoReturn::VERSION, 1, cField<&gcDoReturn::m_pValue>> {};
