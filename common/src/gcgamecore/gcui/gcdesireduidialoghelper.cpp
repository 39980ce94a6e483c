/*
 * Resolves a reference to a dialog; an initiator may be the dialog itself or a widget, which then
 * stands for its dialog, while other kinds go to the base helper.
 */
#include "gcgamecore/gcui/gcdesireduidialoghelper.h"

#include "ccore/cdynamiccast.h"
#include "gcgamecore/gcui/gcuiwidget.h"

cBase* gcDesiredUIDialogHelper::Resolve(bool bReport) const {
    if (m_nKind != gcDesiredObjectHelper::KIND_INITIATOR) return gcDesiredObjectHelperT::Resolve(bReport);
    cBase* initiator = gcDesiredObjectHelper::ResolveKind(m_nKind, m_hObject);
    if (gcUIDialog* dialog = DynamicCast<gcUIDialog>(initiator)) return dialog;
    const gcUIWidget* widget = DynamicCast<gcUIWidget>(initiator);
    return widget ? widget->GetDialog() : nullptr;
}
