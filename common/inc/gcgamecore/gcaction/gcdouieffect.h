#pragma once
// Starts a widget's effect, or moves the widget within the ring of widgets of its group's cell.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDoUIEffect : public gcUIWidgetActionT<gcDoUIEffect, gcUIWidget> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUIEffect";
    static constexpr const char* DISPLAY_NAME = "UI Effect";
    static constexpr int TYPE_ID = 516;
    static constexpr uint32_t VERSION = 3;

    enum eOperation : int32_t {
        OP_SET_EFFECT = 0,
        OP_LATER = 1,    // one place toward the ring's end
        OP_EARLIER = 2,  // one place toward its start
        OP_TO_END = 3,
        OP_TO_START = 4,
    };

    explicit gcDoUIEffect(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the widget; else 1.0, also when it cannot move or the operation is unknown.
    // Moving to an end takes at most as many steps as the ring has widgets.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_SET_EFFECT;
    int32_t m_nEffect = 0;

    struct Record;
};

struct gcDoUIEffect::Record
    : cRecord<gcDoUIEffect, gcAction, gcDoUIEffect::VERSION, 2, cField<&gcDoUIEffect::m_widget>,
              cField<&gcDoUIEffect::m_nEffect>, cField<&gcDoUIEffect::m_nOperation, 3>> {};
