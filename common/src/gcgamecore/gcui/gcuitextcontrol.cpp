#include "gcgamecore/gcui/gcuitextcontrol.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"

cCLASS_TYPE(gcUITextControl, "UI Text Control", 512, gcUIControl);

void gcUITextControl::CopyFrom(const cBase* source) {
    const auto* control = DynamicCast<gcUITextControl>(source);
    if (!control || control == this) return;
    gcUIControl::CopyFrom(source);
    m_Text = control->m_Text;
}
