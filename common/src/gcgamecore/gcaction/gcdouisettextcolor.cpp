#include "gcgamecore/gcaction/gcdouisettextcolor.h"

#include <cstdio>

cCLASS_STARTUP(gcDoUISetTextColor);

float gcDoUISetTextColor::Execute() { return 0.0f; }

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
