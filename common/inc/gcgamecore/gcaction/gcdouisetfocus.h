#pragma once
// Gives a widget the focus of its dialog, and with the raise flag brings the dialog to the top of its layer.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDoUISetFocus : public gcUIWidgetActionT<gcDoUISetFocus, gcUIWidget> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetFocus";
    static constexpr const char* DISPLAY_NAME = "UI Set Focus";
    static constexpr int TYPE_ID = 337;
    static constexpr uint32_t VERSION = 3;

    explicit gcDoUISetFocus(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the widget or its dialog; else 1.0 whatever the focus did.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    bool m_bRaise = false;

    struct Record;
};

struct gcDoUISetFocus::Record
    : cRecord<gcDoUISetFocus, gcAction, gcDoUISetFocus::VERSION, 2, cField<&gcDoUISetFocus::m_widget>,
              cField<&gcDoUISetFocus::m_bRaise, 3>> {};
