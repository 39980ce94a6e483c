#pragma once
// One of the entity's time-since slots, in seconds: read and assigned.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValEntityTimeSince : public gcExpressionT<gcValEntityTimeSince, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityTimeSince";
    static constexpr const char* DISPLAY_NAME = "Entity TimeSince";
    static constexpr int TYPE_ID = 272;
    static constexpr uint32_t VERSION = 2;

    explicit gcValEntityTimeSince(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The slot's time in seconds; 0.0 without an entity or a slot ("TimeSince [%s] not found on
    // Entity [%s/%s]").
    float Execute() override;
    // On an entity this machine controls, the slot's time becomes the seconds as ticks (saturating).
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // ".TimeSince[<entry>]" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;
};

struct gcValEntityTimeSince::Record
    : cRecord<gcValEntityTimeSince, gcLValue, gcValEntityTimeSince::VERSION, gcValEntityTimeSince::VERSION,
              cField<&gcValEntityTimeSince::m_Entity>, cField<&gcValEntityTimeSince::m_Entry>> {};
