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

// TODO(sub-geometries): the configuration that the custom animation wraps; none until custom
// animations hold one.
gcEntityAnimationConfig* CustomConfig(const gcEntityCustomAnimation&) { return nullptr; }

bool HasAnimation(const gcEntityAnimationConfig* config) { return config && config->m_hAnimation.Get(); }

}  // namespace

cTime gcDoEntityPlayAnimation::StartTime(const gcValueRef& offset, const gcEntityAnimationConfig& config) {
    if (!offset.Get()) return cTime(0);
    const float fraction = gcEntityAction::Number(offset);
    if (fraction < 0.0f) return cTime(-cTime::TICKS_PER_SECOND);
    const eAnimation* animation = config.m_hAnimation.Get();
    cTime start;
    start.SetSeconds(std::clamp(fraction, 0.0f, 1.0f) *
                     (animation ? animation->GetLength().GetSeconds() : 0.0f));
    return start;
}

gcEntityAnimationConfig* gcDoEntityPlayAnimation::FindConfig(const gcEntity& entity,
                                                             const gcEntityController& controller) const {
    if (m_nCustom) {
        const gcEntityCustomAnimation* custom = m_customAnimation.ResolveAs(true);
        if (!custom) {
            gcEntity::Report("Entity [%s] played a missing/invalid custom animation.", entity.GetName());
            return nullptr;
        }
        gcEntityAnimationConfig* config = CustomConfig(*custom);
        if (!HasAnimation(config)) {
            gcEntity::Report("Entity [%s] played a missing/invalid animation [%s]", entity.GetName(),
                             custom->GetName());
            return nullptr;
        }
        return config;
    }
    gcEnumerationEntryRef entry;
    m_animation.Resolve(entry);
    if (!entry.HasItem()) {
        gcEntity::Report("Entity [%s] played a missing/invalid animation", entity.GetName());
        return nullptr;
    }
    const gcEntityControllerTemplate* controllerTemplate = controller.GetTemplate();
    gcEntityAnimationConfig* config =
        controllerTemplate ? controllerTemplate->FindAnimationConfig(entry) : nullptr;
    if (!HasAnimation(config)) {
        // "<enumeration>.<entry>".
        char name[160];
        gcEntity::Report("Entity [%s] played a missing/invalid animation [%s]", entity.GetName(),
                         entry.Describe(name, sizeof(name), false));
        return nullptr;
    }
    return config;
}

float gcDoEntityPlayAnimation::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    const cTime refused(1);
    gcEntityController* controller = entity->GetPrimaryController();
    if (!controller) {
        gcEntity::Report("Entity [%s] cannot play an animation without a controller assigned",
                         entity->GetName());
        return refused.GetSeconds();
    }
    gcEntityAnimationConfig* config = FindConfig(*entity, *controller);
    if (!config) return refused.GetSeconds();
    return controller->PlayAnimation(config, StartTime(m_startOffset, *config), true).GetSeconds();
}

#if !defined(KG_FINAL)
void gcDoEntityPlayAnimation::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    text.Append(m_nCustom ? ".PlayCustomAnimation( " : ".PlayAnimation( ");
    gcEntityAction::DescribeChoice(text, m_nCustom != 0, m_animation, m_customAnimation);
    if (m_startOffset.Get()) {
        text.Append(", offset[");
        m_startOffset.Describe(text);
        text.Append("]");
    }
    text.Append(" )");
}
#endif
