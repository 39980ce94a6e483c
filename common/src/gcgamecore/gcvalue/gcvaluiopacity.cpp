/*
 * Reads and writes the opacity of the selected widget or, when no widget resolves, of the selected
 * dialog. Both directions go through Target, so they choose and report alike; with neither found,
 * a read gives 0 and a write does nothing.
 */
#include "gcgamecore/gcvalue/gcvaluiopacity.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidget.h"

cCLASS_STARTUP(gcValUIOpacity);

namespace {

// The selected widget, else its dialog; neither is reported once, as the widget's failure.
struct tOpacityTarget {
    gcUIWidget* widget;
    gcUIDialog* dialog;
};

tOpacityTarget Target(const gcDesiredUIWidgetHelper& selection) {
    tOpacityTarget target{static_cast<gcUIWidget*>(selection.ResolveWidget(gcUIWidget::Type(), false)),
                          nullptr};
    if (!target.widget) target.dialog = selection.ResolveDialog(false);
    // A selection of KIND_NONE stays silent; only one that names something and finds nothing is
    // reported.
    if (!target.widget && !target.dialog && selection.m_nKind != gcDesiredUIWidgetHelper::KIND_NONE)
        cREPORT("Action/Evaluation: Selects invalid UI Widget.");
    return target;
}

}  // namespace

float gcValUIOpacity::Execute() {
    const tOpacityTarget target = Target(m_Widget);
    if (target.widget) return target.widget->GetOpacity();
    return target.dialog ? target.dialog->GetOpacity() : 0.0f;
}

void gcValUIOpacity::SetValue(float value) {
    const tOpacityTarget target = Target(m_Widget);
    if (target.widget) {
        target.widget->SetOpacity(value);
    } else if (target.dialog) {
        // Only the dialog path is clamped here: 1.5 becomes 1, -0.2 becomes 0, and NaN fails both
        // comparisons and becomes 0.
        target.dialog->SetOpacity(value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f));
    }
}

#if !defined(KG_FINAL)
void gcValUIOpacity::Describe(cTextWriter& text) const { DescribeAs(text, ".Opacity"); }
#endif
