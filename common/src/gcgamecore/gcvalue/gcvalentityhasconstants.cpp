/*
 * Returns 1 when the resolved entity has constants for the chosen enumeration, and 0 when it has
 * none or there is no entity.
 */
#include "gcgamecore/gcvalue/gcvalentityhasconstants.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityHasConstants);

float gcValEntityHasConstants::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    return entity && entity->HasConstant(m_hEnumeration.Get()) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityHasConstants::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".HasConstants[");
    text.Append(gcValEntityHelper::ObjectName(m_hEnumeration.Get()));
    text.Append("]");
}
#endif
