#pragma once
// A component of a widget's size: a control's drawn width and height (0, 1), a group's minimum size (2, 3),
// the measured content size (4, 5, read-only) and the scale (6).

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUISize : public gcValUIT<gcValUISize, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUISize";
    static constexpr const char* DISPLAY_NAME = "UI Size";
    static constexpr int TYPE_ID = 146;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUISize(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif
    uint32_t m_nComponent = 0;
    bool m_bSmooth = false;
    float m_fSmoothing = DEFAULT_SMOOTHING;

    struct Record;
};

struct gcValUISize::Record : cRecord<gcValUISize, gcLValue, gcValUISize::VERSION, gcValUISize::VERSION,
                                     cField<&gcValUISize::m_Widget>, cField<&gcValUISize::m_nComponent>,
                                     cField<&gcValUISize::m_bSmooth>, cField<&gcValUISize::m_fSmoothing>> {};
