/*
 * Answers 1 or 0 for whether the selected object matches an enumeration entry, with 0 when no
 * selection is set.
 */
#include "gcgamecore/gcvalue/gcvalobjecthascategory.h"

cCLASS_STARTUP(gcValObjectHasCategory);

float gcValObjectHasCategory::Execute() {
    if (!m_pObject.Get()) return 0.0f;
    gcEnumerationEntryRef entry;
    // Resolve fills the entry in place, so it has to run before the query.
    m_Entry.Resolve(entry);
    return m_pObject.Get()->QueryTemplate(entry) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValObjectHasCategory::Describe(cTextWriter& text) const {
    if (m_pObject.Get())
        m_pObject.Get()->Describe(text);
    else
        text.Append("<none>");
    text.Append(".HasSearchCategory( ");
    m_Entry.Describe(text);
    text.Append(" )");
}
#endif
