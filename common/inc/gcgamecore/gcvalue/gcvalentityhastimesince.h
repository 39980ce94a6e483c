#pragma once
// Whether the entity's template declares the time-since enumeration of an entry.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityHasTimeSince : public gcExpressionT<gcValEntityHasTimeSince, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityHasTimeSince";
    static constexpr const char* DISPLAY_NAME = "Entity Has Time Since Set";
    static constexpr int TYPE_ID = 274;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityHasTimeSince(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the template declares the entry's enumeration for time-since slots (the item is not
    // looked at); 0.0 otherwise.
    float Execute() override;
#if !defined(KG_FINAL)
    // ".HasTimeSince[<entry>]" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValEntityHasTimeSince::Record
    : cRecord<gcValEntityHasTimeSince, gcValue, gcValEntityHasTimeSince::VERSION,
              gcValEntityHasTimeSince::VERSION, cField<&gcValEntityHasTimeSince::m_Entity>,
              cField<&gcValEntityHasTimeSince::m_Entry>> {};
