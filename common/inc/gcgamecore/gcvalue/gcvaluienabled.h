/*
 * Gives scripts a number for a widget's enabled state, with the widget picked by the selection
 * inherited from gcValUIT.
 */
#pragma once
// Whether a widget is enabled in its tree (1 or 0); assigning sets the widget's own flag.

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUIEnabled : public gcValUIT<gcValUIEnabled, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIEnabled";
    static constexpr const char* DISPLAY_NAME = "UI Enabled";
    static constexpr int TYPE_ID = 147;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIEnabled(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    // Execute answers for the tree but this sets one flag, so after assigning 1 the value can
    // still read 0.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

struct gcValUIEnabled::Record : cRecord<gcValUIEnabled, gcLValue, gcValUIEnabled::VERSION,
                                        gcValUIEnabled::VERSION, cField<&gcValUIEnabled::m_Widget>> {};
