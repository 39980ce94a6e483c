/*
 * Plays a whole-body animation on an entity through its primary controller and returns the time
 * the controller reports, in seconds. FindConfig turns either a named entry or a custom animation
 * object into a config that has an animation, and StartTime turns the optional offset into a start
 * time for it. FindConfig takes the lookup and the report texts from its caller, so an action with
 * another kind of controller can share it.
 */
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"

#include <algorithm>

#include "eengine/emodels/eanimation.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"

cCLASS_STARTUP(gcDoEntityPlayAnimation);

namespace {

// A config whose animation handle is empty counts as missing, just like a null config.
bool HasAnimation(const gcEntityAnimationConfig* config) { return config && config->m_hAnimation.Get(); }

// The context is the controller's template, passed untyped to fit FindFunc. It may be null, and
// then no config is found.
gcEntityAnimationConfig* FindWholeBody(const void* context, const gcEnumerationEntryRef& entry) {
    const auto* controllerTemplate = static_cast<const gcEntityControllerTemplate*>(context);
    return controllerTemplate ? controllerTemplate->FindAnimationConfig(entry) : nullptr;
}

}  // namespace

// The offset is a fraction of the animation's length: 0.25 of a 4 second animation starts at 1
// second, and 1.5 is clamped to its end at 4. An empty offset starts at 0.
cTime gcDoEntityPlayAnimation::StartTime(const gcValueRef& offset, const gcEntityAnimationConfig& config) {
    if (!offset.Get()) return cTime(0);
    const float fraction = gcEntityAction::Number(offset);
    // A negative fraction is not clamped to 0 but handed on as minus one second, so this test has
    // to come before the clamp.
    if (fraction < 0.0f) return cTime(-cTime::TICKS_PER_SECOND);
    const eAnimation* animation = config.m_hAnimation.Get();
    cTime start;
    // Without an animation the length counts as 0, and so does the start.
    start.SetSeconds(std::clamp(fraction, 0.0f, 1.0f) *
                     (animation ? animation->GetLength().GetSeconds() : 0.0f));
    return start;
}

// A non-null result always has an animation, so callers need only test for null. Each way to fail
// reports its own text first. The context must be of the type that the given find function casts
// it to.
gcEntityAnimationConfig* gcDoEntityPlayAnimation::FindConfig(const gcEntity& entity, bool custom,
                                                             const gcDesiredEnumerationEntry& animation,
                                                             const gcDesiredCustomAnimation& customAnimation,
                                                             const MissingTexts& texts, FindFunc find,
                                                             const void* context) {
    if (custom) {
        // The custom branch never calls find: the config comes from the custom object itself.
        const gcEntityCustomAnimation* customObject = customAnimation.ResolveAs(true);
        if (!customObject) {
            gcEntity::Report(texts.custom, entity.GetName());
            return nullptr;
        }
        gcEntityAnimationConfig* config = customObject->GetWrapped();
        if (!HasAnimation(config)) {
            gcEntity::Report(texts.customConfig, entity.GetName(), customObject->GetName());
            return nullptr;
        }
        return config;
    }
    gcEnumerationEntryRef entry;
    animation.Resolve(entry);
    // An entry that does not resolve is reported without a name, since there is none to show yet.
    if (!entry.HasItem()) {
        gcEntity::Report(texts.entry, entity.GetName());
        return nullptr;
    }
    gcEntityAnimationConfig* config = find(context, entry);
    // The entry exists but the lookup gave nothing playable, so this report can name it.
    if (!HasAnimation(config)) {
        // "<enumeration>.<entry>".
        char name[160];
        gcEntity::Report(texts.entryConfig, entity.GetName(), entry.Describe(name, sizeof(name), false));
        return nullptr;
    }
    return config;
}

float gcDoEntityPlayAnimation::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    // A single tick: a refused play returns a tiny time above 0, whereas an entity that does not
    // resolve returns exactly 0.
    const cTime refused(1);
    gcEntityController* controller = entity->GetPrimaryController();
    if (!controller) {
        gcEntity::Report("Entity [%s] cannot play an animation without a controller assigned",
                         entity->GetName());
        return refused.GetSeconds();
    }
    // The second and fourth texts take the entity's name and the animation's name, the others only
    // the entity's. The placeholders must match the arguments that FindConfig passes to Report.
    static constexpr MissingTexts TEXTS = {"Entity [%s] played a missing/invalid animation",
                                           "Entity [%s] played a missing/invalid animation [%s]",
                                           "Entity [%s] played a missing/invalid custom animation.",
                                           "Entity [%s] played a missing/invalid animation [%s]"};
    gcEntityAnimationConfig* config = FindConfig(*entity, m_nCustom != 0, m_animation, m_customAnimation,
                                                 TEXTS, FindWholeBody, controller->GetTemplate());
    if (!config) return refused.GetSeconds();
    // StartTime may use the config without a check because FindConfig has already refused a null
    // one.
    return controller->PlayAnimation(config, StartTime(m_startOffset, *config), true).GetSeconds();
}

#if !defined(KG_FINAL)
void gcDoEntityPlayAnimation::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    text.Append(m_nCustom ? ".PlayCustomAnimation( " : ".PlayAnimation( ");
    gcEntityAction::DescribeChoice(text, m_nCustom != 0, m_animation, m_customAnimation);
    // Tests whether an offset value is present, not what it yields, so a constant 0 is shown too.
    if (m_startOffset.Get()) {
        text.Append(", offset[");
        m_startOffset.Describe(text);
        text.Append("]");
    }
    text.Append(" )");
}
#endif
