#include "gcgamecore/gcvalue/gcuicontrolstring.h"

#include "ccore/cstrutil.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

cCLASS_STARTUP(gcUIControlString);

gcUITextControl* gcUIControlString::Resolve() const {
    return static_cast<gcUITextControl*>(m_Widget.ResolveWidget(gcUITextControl::Type(), true));
}

void gcUIControlString::GetText(char16_t* out, int size) const {
    if (out && size >= 1) out[0] = 0;
}

void gcUIControlString::GetStringRef(gcStringRef& out) const {
    out = gcStringRef();
    if (const gcUITextControl* control = Resolve())
        if (control->GetStringRef().GetItem(0)) out = control->GetStringRef();
}

void gcUIControlString::SetText(const char16_t*) {}

void gcUIControlString::Assign(const gcStringValue&) {}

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
