#include "gcgamecore/gcaction/gcdouisetfocus.h"

cCLASS_STARTUP(gcDoUISetFocus);

float gcDoUISetFocus::Execute() {
    gcUIWidget* widget = ResolveWidget();
    if (!widget) return 0.0f;
    gcUIDialog* dialog = widget->GetDialog();
    if (!dialog) return 0.0f;
    if (m_bRaise) dialog->BringToFront();
    // Handle 0 would clear the focus, and the focused widget keeps it without a second notice.
    const uint32_t handle = widget->GetHandle();
    if (handle && dialog->GetFocusHandle() != handle) dialog->SetFocus(handle);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetFocus::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".SetFocus( )");
}
#endif
