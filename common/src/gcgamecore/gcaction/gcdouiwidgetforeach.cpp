/*
 * Runs a list of actions for the widgets of a widget group, cell by cell along each row, with the
 * current widget as the script frame's iterator. Since the actions can change the dialog being
 * walked, a widget is checked before its body runs and the group after it. gcLoopScope restores
 * the iterator at the end and supplies the result of the last body.
 */
#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"

#include <vector>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcaction/gcloopscope.h"
#include "gcgamecore/gcui/gcui.h"

cCLASS_STARTUP(gcDoUIWidgetForEach);

namespace {

// The widget is still one of the dialog's.
bool IsControlOf(gcUIDialog& dialog, const gcUIWidget* widget) {
    // The pointer is compared but not followed, so it may belong to a widget that is already gone.
    if (widget == &dialog.GetRoot()) return true;
    for (int i = 0, n = dialog.GetNumControls(); i < n; ++i)
        if (dialog.GetControl(i) == widget) return true;
    return false;
}

}  // namespace

float gcDoUIWidgetForEach::Execute() {
    auto* widget = static_cast<gcUIWidget*>(m_widget.ResolveWidget(gcUIWidget::Type(), true));
    if (!widget) return 0.0f;
    // Resolved as a plain widget first, so that a widget of the wrong kind is reported while a
    // missing one ends the action quietly.
    auto* group = DynamicCast<gcUIWidgetGroup>(widget);
    if (!group) {
        cREPORT("ForEachWidget: Selects invalid widget group");
        return 0.0f;
    }
    gcLoopScope scope;
    if (!scope.Enter()) return 0.0f;
    // Bodies may close or reorder what is walked: the dialog is held by handle and each cell's
    // ring is taken before its bodies run.
    gcUIDialog* const start = group->GetDialog();
    cHandle dialogHandle;
    dialogHandle.Set(start);
    // A dialog outside the handle table (made by code) cannot go behind our back by handle.
    const auto currentDialog = [&]() -> gcUIDialog* {
        return dialogHandle.IsNull() ? start : static_cast<gcUIDialog*>(dialogHandle.Get());
    };
    // Noted before the first body: a dialog that was open ends the walk once a body closes it,
    // while one that wasn't open can still be walked.
    const bool wasOpen = start && start->GetUI() && start->GetUI()->IsDialogOpen(start);
    const auto groupLives = [&] {
        gcUIDialog* dialog = currentDialog();
        if (start && (!dialog || !IsControlOf(*dialog, group))) return false;
        return !wasOpen || (dialog->GetUI() && dialog->GetUI()->IsDialogOpen(dialog));
    };
    std::vector<gcUIWidget*> ring;
    bool going = true;
    for (int row = 0; going && row < group->GetNumRows(); ++row) {
        for (int column = 0; going && column < group->GetNumCols(); ++column) {
            ring.clear();
            const gcUIWidgetGroup::Cell cell{row, column};
            gcUIWidget* first = group->GetFirstInCell(cell);
            // The limit ends the walk even if the chain of widgets leads back into itself.
            for (gcUIWidget* w = first; w && ring.size() < 65536u; w = group->GetNextInCell(w))
                ring.push_back(w);
            for (gcUIWidget* widget : ring) {
                // A widget that an earlier body took out of the dialog is skipped, and the walk
                // goes on with the next.
                if (gcUIDialog* dialog = currentDialog(); dialog && !IsControlOf(*dialog, widget)) continue;
                if (!scope.RunBody(widget, m_body) || !groupLives()) {
                    // Stops the outer loops as well, before their conditions ask a group that may
                    // be gone for its size.
                    going = false;
                    break;
                }
            }
        }
    }
    scope.Leave();
    return scope.GetResult();
}

#if !defined(KG_FINAL)
void gcDoUIWidgetForEach::Describe(cTextWriter& text) const {
    text.Append("ForEachWidgetIn( ");
    DescribeWidget(text);
    text.Append(" )");
}
#endif
