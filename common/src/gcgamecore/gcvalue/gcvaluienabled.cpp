/*
 * Reads a widget's ENABLEDINTREE flag as 1 or 0 but writes through SetEnabled, so a written value
 * need not be the one read back; an unresolved widget reads 0 and ignores writes.
 */
#include "gcgamecore/gcvalue/gcvaluienabled.h"

#include "gcgamecore/gcui/gcuiwidget.h"

cCLASS_STARTUP(gcValUIEnabled);

float gcValUIEnabled::Execute() {
    const gcUIWidget* widget = Resolve<gcUIWidget>();
    return widget && widget->HasFlags(gcUIWidget::UIWF_ENABLEDINTREE) ? 1.0f : 0.0f;
}

void gcValUIEnabled::SetValue(float value) {
    if (gcUIWidget* widget = Resolve<gcUIWidget>()) widget->SetEnabled(value != 0.0f);
}

#if !defined(KG_FINAL)
void gcValUIEnabled::Describe(cTextWriter& text) const { DescribeAs(text, ".Enabled"); }
#endif
