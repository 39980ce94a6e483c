#pragma once
// The condition loop: runs its body while the condition is non-zero, at most MAX_ITERATIONS times
// per execution, through a gcLoopScope (the iterator object is null during the body).

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoWhile : public gcExpressionT<gcDoWhile, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoWhile";
    static constexpr const char* DISPLAY_NAME = "While";
    static constexpr int TYPE_ID = 465;
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_ITERATIONS = 10000;

    explicit gcDoWhile(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Without a condition: "While loop has no end condition!" and 0.0, the body not run. Otherwise
    // the loop until the condition is 0.0, a body run leaves a return or break flag set, or the
    // body ran MAX_ITERATIONS times ("While loop is too long. Broken at %i iterations!"); answers
    // the last body run's result (0.0 when it never ran). 0.0 outside a script.
    float Execute() override;
#if !defined(KG_FINAL)
    // "while".
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcValue> m_pCondition{this};
    gcExpressionList m_actions{this};

    using Params = gcParams<&gcDoWhile::m_pCondition>::GetOnlyZero;
    using Lists = gcActionLists<&gcDoWhile::m_actions>;
    struct Record;
};

struct gcDoWhile::Record : cRecord<gcDoWhile, gcAction, gcDoWhile::VERSION, 1,
                                   cField<&gcDoWhile::m_pCondition>, cField<&gcDoWhile::m_actions>> {};
