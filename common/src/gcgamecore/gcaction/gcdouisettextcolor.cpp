/*
 * Sets one of a text control's colour slots, 0 to 3; another slot changes nothing but still
 * returns 1, since 0 is kept for a control that can't be resolved.
 */
#include "gcgamecore/gcaction/gcdouisettextcolor.h"

#include <cstdio>

cCLASS_STARTUP(gcDoUISetTextColor);

float gcDoUISetTextColor::Execute() {
    gcUITextControl* control = ResolveWidget();
    if (!control) return 0.0f;
    if (m_nSlot >= 0 && m_nSlot <= 3) control->SetColor(m_nSlot, m_color.GetPacked());
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUISetTextColor::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    char colour[16];
    std::snprintf(colour, sizeof(colour), "0x%8X", static_cast<unsigned>(m_color.GetPacked()));
    text.Append(".SetTextColor( ?\?\?, ");
    text.Append(colour);
    text.Append(" )");
}
#endif
