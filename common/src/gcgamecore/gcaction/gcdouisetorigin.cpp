/*
 * Sets the anchor of a widget, or of the dialog its reference resolves to when m_bDialog is set;
 * the result is 1 even if neither resolves.
 */
#include "gcgamecore/gcaction/gcdouisetorigin.h"

cCLASS_STARTUP(gcDoUISetOrigin);

float gcDoUISetOrigin::Execute() {
    if (m_bDialog) {
        if (gcUIDialog* dialog = m_widget.ResolveDialog(true)) dialog->SetAnchor(m_nOrigin);
    } else if (gcUIWidget* widget = ResolveWidget()) {
        widget->SetAnchor(m_nOrigin);
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetOrigin::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".SetOrigin( ?\?\? )");
}
#endif
