#pragma once
// Plays a whole-body animation through an entity's primary controller: an entry of the
// controller template's animation configurations or a custom animation, optionally from a point
// of its length. Only an entity this machine controls is animated.

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcentity/gcdesiredcustomanimation.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcEntityAnimationConfig;
class gcEntityController;

class gcDoEntityPlayAnimation : public gcExpressionT<gcDoEntityPlayAnimation, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityPlayAnimation";
    static constexpr const char* DISPLAY_NAME = "Entity Play Animation";
    static constexpr int TYPE_ID = 193;
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    explicit gcDoEntityPlayAnimation(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The controller's play time in seconds (-1.0 for a looping animation), the attack chain
    // cleared. One tick (reported) when the entity has no primary controller or the animation
    // cannot be found; 0.0 when the entity does not resolve or another machine controls it.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.PlayAnimation( <entry>[, offset[<value>]] )", or ".PlayCustomAnimation( ...".
    void Describe(cTextWriter& text) const override;
#endif

    // Where the configuration starts for the offset: none 0; a negative offset -1 second (from the
    // beginning, without matching the phase it replaces); else the offset, clamped to 0..1, of
    // the animation's length.
    static cTime StartTime(const gcValueRef& offset, const gcEntityAnimationConfig& config);

    gcDesiredEntity m_entity{this};
    int32_t m_nCustom = 0;
    gcDesiredEnumerationEntry m_animation{this};
    gcDesiredCustomAnimation m_customAnimation{this};
    gcValueRef m_startOffset{this};

    struct Record;

    // The reports of a configuration that cannot be played: no entry, the entry's configuration
    // missing ("[%s.%s]" with the entry's text), no custom animation, the custom animation's
    // configuration missing ("[%s]" with its name).
    struct MissingTexts {
        const char* entry;
        const char* entryConfig;
        const char* custom;
        const char* customConfig;
    };
    // The configuration (with an animation) of the custom animation or of the entry through
    // find (context, entry); null after the report.
    using FindFunc = gcEntityAnimationConfig* (*)(const void* context, const gcEnumerationEntryRef& entry);
    static gcEntityAnimationConfig* FindConfig(const gcEntity& entity, bool custom,
                                               const gcDesiredEnumerationEntry& animation,
                                               const gcDesiredCustomAnimation& customAnimation,
                                               const MissingTexts& texts, FindFunc find, const void* context);
};

struct gcDoEntityPlayAnimation::Record
    : cRecord<gcDoEntityPlayAnimation, gcAction, gcDoEntityPlayAnimation::VERSION, 5,
              cField<&gcDoEntityPlayAnimation::m_entity>, cField<&gcDoEntityPlayAnimation::m_animation>,
              cField<&gcDoEntityPlayAnimation::m_nCustom>,
              cField<&gcDoEntityPlayAnimation::m_customAnimation>,
              cValueBlock<&gcDoEntityPlayAnimation::m_startOffset>> {};
