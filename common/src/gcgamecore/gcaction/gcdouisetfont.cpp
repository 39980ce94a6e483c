/*
 * Gives a text control another font and invalidates its layout, which depends on the font. A
 * control that already has the font skips both steps.
 */
#include "gcgamecore/gcaction/gcdouisetfont.h"

cCLASS_STARTUP(gcDoUISetFont);

float gcDoUISetFont::Execute() {
    gcUITextControl* control = ResolveWidget();
    if (!control) return 0.0f;
    if (control->GetFont() != m_hFont.Get()) {
        control->SetFont(m_hFont);
        control->InvalidateLayout();
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetFont::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".SetFont( ");
    text.Append(m_hFont.GetName());
    text.Append(" )");
}
#endif
