/*
 * Returns 1 when the selected entity resolves and reports itself active, and 0 for an inactive or
 * unresolved one.
 */
#include "gcgamecore/gcvalue/gcvalentityisactive.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityIsActive);

float gcValEntityIsActive::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    return entity && entity->IsActive() ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityIsActive::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".IsActive( )");
}
#endif
