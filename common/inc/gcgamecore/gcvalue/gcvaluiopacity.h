#pragma once
// A widget's opacity (its two factors multiplied), else the selected dialog's: assigned clamped to 0..1 (a
// widget stores the byte, truncated).

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUIOpacity : public gcValUIT<gcValUIOpacity, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIOpacity";
    static constexpr const char* DISPLAY_NAME = "UI Opacity";
    static constexpr int TYPE_ID = 149;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIOpacity(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

struct gcValUIOpacity::Record : cRecord<gcValUIOpacity, gcLValue, gcValUIOpacity::VERSION,
                                        gcValUIOpacity::VERSION, cField<&gcValUIOpacity::m_Widget>> {};
