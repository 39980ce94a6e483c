/*
 * Plays an animation on one partial-body controller of an entity. Execute picks the controller by
 * name and type, then reuses gcDoEntityPlayAnimation::FindConfig with FindPartialBody as the
 * lookup, so named and custom animations are handled as in the whole-body action. The result is
 * the time that Play reports, in seconds.
 */
#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"

#include "ccore/ctime.h"
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"

cCLASS_STARTUP(gcDoEntityPlayPartialBodyAnimation);

namespace {

// Unlike the whole-body lookup this one does not test its context, so a caller must pass a
// controller that is not null; Execute returns before this point when there is none.
gcEntityAnimationConfig* FindPartialBody(const void* context, const gcEnumerationEntryRef& entry) {
    return static_cast<const gcPartialBodyController*>(context)->FindAnimationConfig(entry);
}

}  // namespace

float gcDoEntityPlayPartialBodyAnimation::Execute() {
    // An entity that another machine controls is animated too.
    const gcEntity* entity = m_entity.ResolveAs(true);
    if (!entity) return 0.0f;
    // One tick stands for a refusal, as in the whole-body action, and differs from the 0 of an
    // entity that does not resolve.
    const cTime refused(1);
    gcEnumerationEntryRef entry;
    m_controller.Resolve(entry);
    // The search is limited to the partial-body type, so the cast holds for whatever it returns.
    auto* controller = static_cast<gcPartialBodyController*>(
        entity->GetPartialController(entry, nullptr, gcPartialBodyController::Type(), true));
    if (!controller) return refused.GetSeconds();
    // The order and the number of placeholders must follow what FindConfig passes: one name for
    // the first and third texts, two for the others.
    static constexpr gcDoEntityPlayAnimation::MissingTexts TEXTS = {
        "Entity [%s] played a missing/invalid partial-body animation",
        "Entity [%s] played a missing/invalid partial-body animation [%s]",
        "Entity [%s] played a missing/invalid partial-body animation",
        "Entity [%s] played a missing/invalid partial-body animation [%s]"};
    gcEntityAnimationConfig* config = gcDoEntityPlayAnimation::FindConfig(
        *entity, m_nCustom != 0, m_animation, m_customAnimation, TEXTS, FindPartialBody, controller);
    // Not activated here: the animation plays once the controller is.
    return config ? controller->Play(config, true).GetSeconds() : refused.GetSeconds();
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
