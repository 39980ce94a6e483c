#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"

#include "ccore/ctime.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"

cCLASS_STARTUP(gcDoEntityPlayPartialBodyAnimation);

float gcDoEntityPlayPartialBodyAnimation::Execute() {
    const gcEntity* entity = m_entity.ResolveAs(true);
    if (!entity) return 0.0f;
    const cTime refused(1);
    // TODO(sub-geometries): the entity's partial-body controller of the entry, the
    // configuration from its template or the custom animation, and its play time; until
    // partial-body controllers exist no entity has one.
    return refused.GetSeconds();
}

#if !defined(KG_FINAL)
void gcDoEntityPlayPartialBodyAnimation::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    text.Append(m_nCustom ? ".PlayPartialBodyCustomAnimation( " : ".PlayPartialBodyAnimation( ");
    m_controller.Describe(text);
    text.Append(", ");
    gcEntityAction::DescribeChoice(text, m_nCustom != 0, m_animation, m_customAnimation);
    text.Append(" )");
}
#endif
