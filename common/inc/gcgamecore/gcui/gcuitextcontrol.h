#pragma once
// A control that shows one text, named by a string reference that it keeps.
//
// Type "gcUITextControl", "UI Text Control", id 512, parent gcUIControl, made by id.
// TODO(user interface): drawing and the control's record; the text reference is only kept here.

#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcui/gcuicontrol.h"

class gcUITextControl : public gcUIControl {
public:
    static cType* Type();

    explicit gcUITextControl(cBase* owner = nullptr) : gcUIControl(owner) {}

    cType* GetType() const override;
    void CopyFrom(const cBase* source) override;

    // Keeps the reference; an empty one (a null reference) clears the text.
    void SetText(const gcStringRef& text) { m_Text = text; }
    const gcStringRef& GetText() const { return m_Text; }

private:
    gcStringRef m_Text;
};
