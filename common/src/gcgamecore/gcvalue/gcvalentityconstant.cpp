/*
 * Looks up a constant of the resolved entity by enumeration entry; without an entity the result is
 * 0 and the entry is not resolved.
 */
#include "gcgamecore/gcvalue/gcvalentityconstant.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityConstant);

float gcValEntityConstant::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    if (!entity) return 0.0f;
    gcEnumerationEntryRef entry;
    m_Entry.Resolve(entry);
    return entity->GetConstant(entry);
}

#if !defined(KG_FINAL)
void gcValEntityConstant::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".Constant[");
    m_Entry.Describe(text);
    text.Append("]");
}
#endif
