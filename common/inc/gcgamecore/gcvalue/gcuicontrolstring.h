#pragma once
// The text of a text control: its main text (target 0) or its text parameter at the parameter
// index (target 1).

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcui/gcdesireduiwidgethelper.h"

class gcUITextControl;

class gcUIControlString : public gcStringValueT<gcUIControlString, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcUIControlString";
    static constexpr const char* DISPLAY_NAME = "UI Control String";
    static constexpr int TYPE_ID = 378;
    static constexpr uint32_t VERSION = 2;
    enum eTarget : uint32_t { TARGET_TEXT = 0, TARGET_PARAM = 1 };

    explicit gcUIControlString(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Target 1: the string parameter (empty outside the control's parameters); else the control's
    // text. The empty text without a control.
    void GetText(char16_t* out, int size) const override;
    // The control's own string reference; empty without a control or one.
    void GetStringRef(gcStringRef& out) const override;
    // The control's SetText with the parameter index; nothing without a control.
    void SetText(const char16_t* text) override;
    // The control takes the value (its table string, else its text) at the parameter index.
    void Assign(const gcStringValue& value) override;
#if !defined(KG_FINAL)
    // "<widget>.Text", then "[index]" for target 1.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredUIWidgetHelper m_Widget{};
    uint32_t m_nTarget = TARGET_TEXT;
    uint32_t m_nParam = 0;

    struct Record;

private:
    // The selected text control, reported when there is none.
    gcUITextControl* Resolve() const;
    // The control's parameter index: -1 for the main text; an index too large for the control's
    // int stays out of its range rather than wrapping to the main text.
    int ParamIndex() const;
};

struct gcUIControlString::Record
    : cRecord<gcUIControlString, gcStringLValue, VERSION, VERSION, cField<&gcUIControlString::m_Widget>,
              cField<&gcUIControlString::m_nTarget>, cField<&gcUIControlString::m_nParam>> {};
