#pragma once
// A component of a widget's position: offset x and y (0, 1), rotation (2), a group's content offset (3, 4),
// the cell's position in the owner group (5, 6) and the screen position of the last draw (7, 8). 5 to 8 are
// read-only.

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class gcValUIPosition : public gcValUIT<gcValUIPosition, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUIPosition";
    static constexpr const char* DISPLAY_NAME = "UI Position";
    static constexpr int TYPE_ID = 145;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUIPosition(cBase* owner = nullptr) : gcValUIT(owner) {}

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

struct gcValUIPosition::Record
    : cRecord<gcValUIPosition, gcLValue, gcValUIPosition::VERSION, gcValUIPosition::VERSION,
              cField<&gcValUIPosition::m_Widget>, cField<&gcValUIPosition::m_nComponent>,
              cField<&gcValUIPosition::m_bSmooth>, cField<&gcValUIPosition::m_fSmoothing>> {};
