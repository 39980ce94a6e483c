/*
 * Reads and writes the text of a UI text control, or one of its string parameters. Each method
 * resolves the widget anew and does nothing more if that fails. ParamIndex tells the two targets
 * apart for reading and writing alike, with -1 standing for the control's own text.
 */
#include "gcgamecore/gcvalue/gcuicontrolstring.h"

#include <climits>

#include "ccore/cstrutil.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

cCLASS_STARTUP(gcUIControlString);

gcUITextControl* gcUIControlString::Resolve() const {
    return static_cast<gcUITextControl*>(m_Widget.ResolveWidget(gcUITextControl::Type(), true));
}

int gcUIControlString::ParamIndex() const {
    if (m_nTarget != TARGET_PARAM) return -1;
    // Capped because a plain cast could turn negative: 0xFFFFFFFF would become -1 and select the
    // control's own text.
    return m_nParam > uint32_t(INT_MAX) ? INT_MAX : int(m_nParam);
}

void gcUIControlString::GetText(char16_t* out, int size) const {
    if (!out || size < 1) return;
    out[0] = 0;
    const gcUITextControl* control = Resolve();
    if (!control) return;
    const int param = ParamIndex();
    cStrCopyNW(out, param < 0 ? control->GetText() : control->GetStringParam(param), size);
}

void gcUIControlString::GetStringRef(gcStringRef& out) const {
    out = gcStringRef();
    // A control whose reference has no first item leaves the result empty.
    if (const gcUITextControl* control = Resolve())
        if (control->GetStringRef().GetItem(0)) out = control->GetStringRef();
}

void gcUIControlString::SetText(const char16_t* text) {
    if (gcUITextControl* control = Resolve()) control->SetText(text, ParamIndex());
}

void gcUIControlString::Assign(const gcStringValue& value) {
    // Passes the value object itself, not a copy of its text.
    if (gcUITextControl* control = Resolve()) control->SetTextValue(&value, ParamIndex());
}

#if !defined(KG_FINAL)
void gcUIControlString::Describe(cTextWriter& text) const {
    m_Widget.Describe(text);
    text.Append(".Text");
    if (m_nTarget == TARGET_PARAM) {
        char index[16];
        cStrFormatN(index, sizeof(index), "[%i]", int(m_nParam));
        text.Append(index);
    }
}
#endif
