#pragma once
// The state timer of the state-machine instance handling a message, in seconds. Outside a
// state-machine message it warns "StateTimer can only be accessed from within a statemachine",
// reads 0.0 and sets nothing.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValStateTimer : public gcExpressionT<gcValStateTimer, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValStateTimer";
    static constexpr const char* DISPLAY_NAME = "State Timer";
    static constexpr int TYPE_ID = 279;
    static constexpr uint32_t VERSION = 1;

    explicit gcValStateTimer(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The timer's ticks / 600.
    float Execute() override;
    // The seconds as ticks (gcValue::ToTicks); 0 ticks are stored as 1, which keeps the timer running.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override { text.Append("[StateTimer]"); }
#endif

    struct Record;
};

struct gcValStateTimer::Record : cRecord<gcValStateTimer, gcLValue, VERSION, 1> {};
