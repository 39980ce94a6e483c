/*
 * Answers the index held by the selected string's item pair.
 */
#include "gcgamecore/gcvalue/gcvalstringindex.h"

#include "ccore/clog.h"

cCLASS_STARTUP(gcValStringIndex);

float gcValStringIndex::Execute() {
    // A selection without an owner is logged and answers 0, which the caller cannot tell from a
    // real index of 0.
    if (!m_String.GetOwner()) {
        cLogWarning("ValStringIndex: Selects invalid string!");
        return 0.0f;
    }
    return float(m_String.GetItemPair().GetIndex());
}

#if !defined(KG_FINAL)
void gcValStringIndex::Describe(cTextWriter& text) const {
    char name[256];
    text.Append("[");
    text.Append(m_String.Describe(name, sizeof(name), false));
    text.Append("]");
}
#endif
