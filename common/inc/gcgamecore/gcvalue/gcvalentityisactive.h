/*
 * Turns the active state of the entity picked by m_Entity into a number for scripts, with that
 * selection as the one field its record lists.
 */
#pragma once
// Whether the entity is active.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValEntityIsActive : public gcExpressionT<gcValEntityIsActive, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEntityIsActive";
    static constexpr const char* DISPLAY_NAME = "Entity Is Active";
    static constexpr int TYPE_ID = 344;
    static constexpr uint32_t VERSION = 1;

    explicit gcValEntityIsActive(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 for an active entity; 0.0 otherwise and without one (reported).
    float Execute() override;
#if !defined(KG_FINAL)
    // ".IsActive( )" after the entity's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_Entity{this};

    struct Record;
};

// VERSION is passed as both current and oldest version, so the range is just 1;
// gcValEntityDirection shows the wider form, 9 to 11, with added fields tagged 10 and 11.
struct gcValEntityIsActive::Record
    : cRecord<gcValEntityIsActive, gcValue, gcValEntityIsActive::VERSION, gcValEntityIsActive::VERSION,
              cField<&gcValEntityIsActive::m_Entity>> {};
