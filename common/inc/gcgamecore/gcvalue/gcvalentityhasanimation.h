#pragma once
// Whether the entity's primary controller template has an animation configuration set for an
// enumeration, or a configuration for one of its entries.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityHasAnimation : public gcExpressionT<gcValEntityHasAnimation, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityHasAnimation";
    static constexpr const char* DISPLAY_NAME = "Entity Has Animation Set";
    static constexpr int TYPE_ID = 273;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityHasAnimation(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the first set keyed by the entry's enumeration exists and, for an entry naming an item,
    // holds a configuration there; 0.0 otherwise and without an entity, a primary controller or its
    // template.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".HasAnimation[<entry>]" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValEntityHasAnimation::Record
    : cRecord<gcValEntityHasAnimation, gcValue, gcValEntityHasAnimation::VERSION,
              gcValEntityHasAnimation::VERSION, cField<&gcValEntityHasAnimation::m_Entity>,
              cField<&gcValEntityHasAnimation::m_Entry>> {};
