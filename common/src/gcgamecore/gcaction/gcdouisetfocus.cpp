#include "gcgamecore/gcaction/gcdouisetfocus.h"

cCLASS_STARTUP(gcDoUISetFocus);

float gcDoUISetFocus::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUISetFocus::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".SetFocus( )");
}
#endif
