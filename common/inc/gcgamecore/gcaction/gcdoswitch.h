#pragma once
// The multi-way branch: the value, then the case list, whose actions run in turn until one answers
// non-zero (a case whose value matched), else the default list. The value is kept in one global
// for the whole program, which the cases and case ranges compare with; a nested switch overwrites
// it and the outer one does not restore it.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcScriptContext;
class gcScriptFrame;

class gcDoSwitch : public gcExpressionT<gcDoSwitch, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSwitch";
    static constexpr const char* DISPLAY_NAME = "Switch";
    static constexpr int TYPE_ID = 214;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoSwitch(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Sets the switch value (0.0 without a value), then runs the cases: 1.0 when a case answered
    // non-zero or a return or break flag stopped them, else the default list's run and 0.0. The
    // current expression is restored and the break flag cleared on every way out. 0.0 outside a
    // script, with nothing run.
    float Execute() override;
#if !defined(KG_FINAL)
    // "switch".
    void Describe(cTextWriter& text) const override;
#endif

    // The value of the last switch that started; 0.0 at start.
    static inline float s_fSwitchValue = 0.0f;

    cBasePtr<gcValue> m_pValue{this};
    gcExpressionList m_cases{this};
    gcExpressionList m_default{this};

    using Params = gcParams<&gcDoSwitch::m_pValue>::GetOnlyZero;
    using Lists = gcActionLists<&gcDoSwitch::m_cases, &gcDoSwitch::m_default>;
    struct Record;

private:
    // True when a case took the switch or a flag stopped the cases.
    bool RunCases(gcScriptContext& context, const gcScriptFrame& frame);
};

struct gcDoSwitch::Record
    : cRecord<gcDoSwitch, gcAction, gcDoSwitch::VERSION, 1, cField<&gcDoSwitch::m_pValue>,
              cField<&gcDoSwitch::m_cases>, cField<&gcDoSwitch::m_default>> {};
