#pragma once
// Whether a check box is checked (1 or 0); assigning any number other than 0 checks it, through the box's
// setter (message 30 on a change).

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUIChecked : public gcValUIT<gcValUIChecked, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIChecked";
    static constexpr const char* DISPLAY_NAME = "UI Checked";
    static constexpr int TYPE_ID = 144;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIChecked(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

struct gcValUIChecked::Record : cRecord<gcValUIChecked, gcLValue, gcValUIChecked::VERSION,
                                        gcValUIChecked::VERSION, cField<&gcValUIChecked::m_Widget>> {};
