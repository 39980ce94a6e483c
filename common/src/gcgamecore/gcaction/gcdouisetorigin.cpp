#include "gcgamecore/gcaction/gcdouisetorigin.h"

cCLASS_STARTUP(gcDoUISetOrigin);

float gcDoUISetOrigin::Execute() { return 1.0f; }

#if !defined(KG_FINAL)
void gcDoUISetOrigin::Describe(cTextWriter& text) const {
    DescribeWidget(text);
    text.Append(".SetOrigin( ?\?\? )");
}
#endif
