/*
 * Returns 1 when the selected entity exists and, if asked, was made from a given template.
 */
#include "gcgamecore/gcvalue/gcvalentityisvalid.h"

#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityIsValid);

float gcValEntityIsValid::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity, false);
    if (!entity) return 0.0f;
    if (!m_bCheckTemplate) return 1.0f;
    const cBase* wanted = m_Template.Resolve(false);
    // An unresolved template gives 0; without the null test, an entity with no template would
    // match it.
    return wanted && entity->GetTemplate().Get() == wanted ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityIsValid::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".IsValidEntity( ");
    if (m_bCheckTemplate) {
        m_Template.Describe(text);
        text.Append(" ");
    }
    text.Append(")");
}
#endif
