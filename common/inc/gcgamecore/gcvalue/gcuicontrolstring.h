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

    // TODO(user interface): the control's text or string parameter once text controls keep texts;
    // the empty text until then.
    void GetText(char16_t* out, int size) const override;
    // The control's own string reference; empty without a control or one.
    void GetStringRef(gcStringRef& out) const override;
    // TODO(user interface): the control's SetText with the parameter index; nothing until then.
    void SetText(const char16_t* text) override;
    // TODO(user interface): the control's set-text-from-string-value operation; nothing until then.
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
};

struct gcUIControlString::Record
    : cRecord<gcUIControlString, gcStringLValue, VERSION, VERSION, cField<&gcUIControlString::m_Widget>,
              cField<&gcUIControlString::m_nTarget>, cField<&gcUIControlString::m_nParam>> {};
