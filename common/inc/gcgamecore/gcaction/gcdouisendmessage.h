#pragma once
// Sends a message with four numbers and event parameters to a widget, or to its dialog with the
// dialog flag, and answers what the handler answers.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDoUISendMessage : public gcUIWidgetActionT<gcDoUISendMessage, gcUIWidget> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISendMessage";
    static constexpr const char* DISPLAY_NAME = "UI Send Message";
    static constexpr int TYPE_ID = 514;
    static constexpr uint32_t VERSION = 1;
    static constexpr int MAX_PARAMS = 4;

    explicit gcDoUISendMessage(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {
        m_params.SetSize(MAX_PARAMS);
    }

    // TODO(interface controls): the send to the widget or its dialog; until then it sends nothing
    // and answers 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEnumerationEntry m_message{this};
    cBaseArray<gcExpression> m_params{this};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};
    // The widget's dialog receives the message.
    bool m_bDialog = false;

    struct Record;
    using Params = gcParams<&gcDoUISendMessage::m_params>;
};

struct gcDoUISendMessage::Record
    : cRecord<gcDoUISendMessage, gcAction, gcDoUISendMessage::VERSION, 1,
              cField<&gcDoUISendMessage::m_widget>, cField<&gcDoUISendMessage::m_message>,
              cField<&gcDoUISendMessage::m_params>,
              cFixedSlots<&gcDoUISendMessage::m_params, gcDoUISendMessage::MAX_PARAMS>,
              cField<&gcDoUISendMessage::m_pEventParams>, cField<&gcDoUISendMessage::m_bDialog>> {};
