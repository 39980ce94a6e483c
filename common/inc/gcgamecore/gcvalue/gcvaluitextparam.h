/*
 * Exposes one number shown by a text control as an assignable value, found through the inherited
 * widget selection plus an index.
 */
#pragma once
// A text control's numeric text parameter at the index; 0 and ignored outside its parameters.

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUITextParam : public gcValUIT<gcValUITextParam, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUITextParam";
    static constexpr const char* DISPLAY_NAME = "UI Text Parameter";
    static constexpr int TYPE_ID = 151;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUITextParam(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif
    // Unsigned, so a stored -1 becomes 4294967295 and counts as outside the parameters, not as a
    // negative index.
    uint32_t m_nParam = 0;

    struct Record;
};

// The inherited selection comes before the index, the order gcValUIT sets for its classes.
struct gcValUITextParam::Record
    : cRecord<gcValUITextParam, gcLValue, gcValUITextParam::VERSION, gcValUITextParam::VERSION,
              cField<&gcValUITextParam::m_Widget>, cField<&gcValUITextParam::m_nParam>> {};
