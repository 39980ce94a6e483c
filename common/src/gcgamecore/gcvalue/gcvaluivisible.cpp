/*
 * Reads the VISIBLEINTREE flag as 1 or 0 but writes through SetVisible, so the two need not agree
 * after a write; an unresolved widget reads 0 and ignores the write.
 */
#include "gcgamecore/gcvalue/gcvaluivisible.h"

#include "gcgamecore/gcui/gcuiwidget.h"

cCLASS_STARTUP(gcValUIVisible);

float gcValUIVisible::Execute() {
    const gcUIWidget* widget = Resolve<gcUIWidget>();
    return widget && widget->HasFlags(gcUIWidget::UIWF_VISIBLEINTREE) ? 1.0f : 0.0f;
}

void gcValUIVisible::SetValue(float value) {
    if (gcUIWidget* widget = Resolve<gcUIWidget>()) widget->SetVisible(value != 0.0f);
}

#if !defined(KG_FINAL)
void gcValUIVisible::Describe(cTextWriter& text) const { DescribeAs(text, ".Visible"); }
#endif
