/*
 * An if/else action: it runs one of two action lists depending on whether the condition's value is
 * nonzero, a missing condition counting as 0.
 */
#include "gcgamecore/gcaction/gcdoevaluation.h"

cCLASS_STARTUP(gcDoEvaluation);

float gcDoEvaluation::Execute() {
    if (!Frame()) return 0.0f;
    gcValue* condition = m_pCondition.Get();
    const float result = condition ? condition->Execute() : 0.0f;
    return result != 0.0f ? m_ifActions.Execute() : m_elseActions.Execute();
}

#if !defined(KG_FINAL)
void gcDoEvaluation::Describe(cTextWriter& text) const {
    const auto* parent = DynamicCast<gcDoEvaluation>(GetOwner());
    // The only action in a parent's else list reads as a chained else if.
    const bool elseIf = parent && parent->m_elseActions.GetFirst() == this && !GetNext();
    text.Append(elseIf ? "else if" : "if");
}
#endif
