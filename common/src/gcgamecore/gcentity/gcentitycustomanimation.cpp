/*
 * Registers the custom animation classes and takes a custom animation's name source from its
 * config's animation handle.
 */
#include "gcgamecore/gcentity/gcentitycustomanimation.h"

#include "eengine/emodels/eanimation.h"

cCLASS_STARTUP(gcEntityCustomAnimation);
cCLASS_STARTUP(gcEntityCustomAnimationGroup);

const cObject* gcEntityCustomAnimation::NameSource(const gcEntityAnimationConfig& config) {
    return config.m_hAnimation.Get();
}
