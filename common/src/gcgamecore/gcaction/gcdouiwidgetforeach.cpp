#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"

cCLASS_STARTUP(gcDoUIWidgetForEach);

float gcDoUIWidgetForEach::Execute() { return 0.0f; }

#if !defined(KG_FINAL)
void gcDoUIWidgetForEach::Describe(cTextWriter& text) const {
    text.Append("ForEachWidgetIn( ");
    DescribeWidget(text);
    text.Append(" )");
}
#endif
