#pragma once
// The piece the widget actions share: the widget selection (the initiator unless set), written as
// its own record, resolved against the class the action needs, visited through the dialog that
// holds a fixed widget, and its text at the start of each action's line.

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcui/gcdesireduiwidgethelper.h"
#include "gcgamecore/gcui/gcuidialog.h"

template <class Class, class Required>
class gcUIWidgetActionT : public gcExpressionT<Class, gcAction> {
public:
    explicit gcUIWidgetActionT(cBase* owner) : gcExpressionT<Class, gcAction>(owner) {}

    gcDesiredUIWidgetHelper m_widget;

protected:
    // The selected widget of the required class; null after the selection's report ("Action/
    // Evaluation: Selects invalid UI Widget."), silently for kind 0.
    Required* ResolveWidget() const {
        return static_cast<Required*>(m_widget.ResolveWidget(Required::Type(), true));
    }
#if !defined(KG_FINAL)
    void DescribeWidget(cTextWriter& text) const { m_widget.Describe(text); }
#endif
};
