#pragma once
// Plays an animation on a partial-body controller of an entity, chosen by the controller's entry:
// part of the body animates while the rest keeps its own animation. An entity that another
// machine controls is animated too.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredcustomanimation.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoEntityPlayPartialBodyAnimation
    : public gcExpressionT<gcDoEntityPlayPartialBodyAnimation, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityPlayPartialBodyAnimation";
    static constexpr const char* DISPLAY_NAME = "Entity Play Partial Body Animation";
    static constexpr int TYPE_ID = 268;
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    explicit gcDoEntityPlayPartialBodyAnimation(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The partial-body controller's play time in seconds; one tick when the entity has no such
    // controller or the animation cannot be found; 0.0 when the entity does not resolve. The
    // controller is not switched on.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.PlayPartialBodyAnimation( <controller>, <entry> )", or
    // ".PlayPartialBodyCustomAnimation( <controller>, <custom animation> )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    gcDesiredEnumerationEntry m_controller{this};
    int32_t m_nCustom = 0;
    gcDesiredEnumerationEntry m_animation{this};
    gcDesiredCustomAnimation m_customAnimation{this};

    struct Record;
};

struct gcDoEntityPlayPartialBodyAnimation::Record
    : cRecord<gcDoEntityPlayPartialBodyAnimation, gcAction, gcDoEntityPlayPartialBodyAnimation::VERSION, 4,
              cField<&gcDoEntityPlayPartialBodyAnimation::m_entity>,
              cField<&gcDoEntityPlayPartialBodyAnimation::m_controller>,
              cField<&gcDoEntityPlayPartialBodyAnimation::m_animation>,
              cField<&gcDoEntityPlayPartialBodyAnimation::m_nCustom>,
              cField<&gcDoEntityPlayPartialBodyAnimation::m_customAnimation>> {};
