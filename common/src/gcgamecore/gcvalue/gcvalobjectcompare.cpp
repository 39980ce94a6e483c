/*
 * Answers 1 when two selections resolve to the same object, compared by pointer, and 0 otherwise.
 */
#include "gcgamecore/gcvalue/gcvalobjectcompare.h"

cCLASS_STARTUP(gcValObjectCompare);

float gcValObjectCompare::Execute() {
    // An unset selection becomes null just like one that resolves to nothing, so two empty sides
    // compare equal and answer 1.
    const cBase* first = m_pFirst.Get() ? m_pFirst.Get()->Resolve(false) : nullptr;
    const cBase* second = m_pSecond.Get() ? m_pSecond.Get()->Resolve(false) : nullptr;
    return first == second ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
namespace {
void DescribeSide(cTextWriter& text, const gcDesiredObject* selection) {
    if (selection)
        selection->DescribeAs(text, true);
    else
        text.Append("<none>");
}
}  // namespace

void gcValObjectCompare::Describe(cTextWriter& text) const {
    text.Append("( ");
    DescribeSide(text, m_pFirst.Get());
    text.Append(" == ");
    DescribeSide(text, m_pSecond.Get());
    text.Append(" )");
}
#endif
