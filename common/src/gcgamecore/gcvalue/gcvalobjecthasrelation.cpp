/*
 * Answers 1 or 0 for whether the selected object has the node named by an enumeration entry, with
 * 0 when no selection is set.
 */
#include "gcgamecore/gcvalue/gcvalobjecthasrelation.h"

cCLASS_STARTUP(gcValObjectHasRelation);

float gcValObjectHasRelation::Execute() {
    if (!m_pObject.Get()) return 0.0f;
    gcEnumerationEntryRef entry;
    m_Entry.Resolve(entry);
    return m_pObject.Get()->HasNode(entry, m_bRequireObject) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValObjectHasRelation::Describe(cTextWriter& text) const {
    if (m_pObject.Get())
        m_pObject.Get()->Describe(text);
    else
        text.Append("<none>");
    // The flag that Execute passes to HasNode also picks the wording here.
    text.Append(m_bRequireObject ? ".HasValidObjectInRelation( " : ".HasRelationSet( ");
    m_Entry.Describe(text);
    text.Append(" )");
}
#endif
