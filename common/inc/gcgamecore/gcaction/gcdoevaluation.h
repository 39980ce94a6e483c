#pragma once
// The two-way branch: runs the if list when the condition is non-zero (NaN counts as non-zero),
// else the else list. An else list holding exactly one evaluation is an "else if".

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoEvaluation : public gcExpressionT<gcDoEvaluation, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEvaluation";
    static constexpr const char* DISPLAY_NAME = "Evaluation";
    static constexpr int TYPE_ID = 118;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoEvaluation(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Runs the chosen list and answers its run's result, the frame's return value (also for an
    // empty list). A missing condition counts as 0.0. 0.0 outside a script, with nothing run.
    float Execute() override;
#if !defined(KG_FINAL)
    // "else if" for the only action of an evaluation's else list, else "if".
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcValue> m_pCondition{this};
    gcExpressionList m_ifActions{this};
    gcExpressionList m_elseActions{this};

    using Params = gcParams<&gcDoEvaluation::m_pCondition>::GetOnlyZero;
    using Lists = gcActionLists<&gcDoEvaluation::m_ifActions, &gcDoEvaluation::m_elseActions>;
    struct Record;
};

struct gcDoEvaluation::Record
    : cRecord<gcDoEvaluation, gcAction, gcDoEvaluation::VERSION, 1, cField<&gcDoEvaluation::m_pCondition>,
              cField<&gcDoEvaluation::m_ifActions>, cField<&gcDoEvaluation::m_elseActions>> {};
