/*
 * Returns 1 when the selected entity resolves and is locally controlled on this machine, and 0 in
 * every other case.
 */
#include "gcgamecore/gcvalue/gcvalentityislocallycontrolled.h"

#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityIsLocallyControlled);

float gcValEntityIsLocallyControlled::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    return entity && entity->IsLocallyControlled() ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityIsLocallyControlled::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".IsLocallyControlled( )");
}
#endif
