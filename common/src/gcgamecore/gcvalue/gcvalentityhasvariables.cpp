/*
 * Returns 1 when the resolved entity has variables for the chosen enumeration, and 0 when it has
 * none or there is no entity.
 */
#include "gcgamecore/gcvalue/gcvalentityhasvariables.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityHasVariables);

float gcValEntityHasVariables::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    return entity && entity->HasVariable(m_hEnumeration.Get()) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityHasVariables::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".HasVariables[");
    text.Append(gcValEntityHelper::ObjectName(m_hEnumeration.Get()));
    text.Append("]");
}
#endif
