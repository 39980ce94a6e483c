#include "gcgamecore/gcui/gcuicontrol.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"

cCLASS_TYPE(gcUIControl, "UI Control", 513, gcUIWidget);

void gcUIControl::CopyFrom(const cBase* source) {
    if (const auto* control = DynamicCast<gcUIControl>(source); control && control != this)
        CopyWidget(*control);
}
