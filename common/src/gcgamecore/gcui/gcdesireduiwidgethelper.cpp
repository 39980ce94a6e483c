/*
 * Turns a script's choice of UI widget into the object it means at this moment. A fixed choice
 * names a dialog and an item inside it; the other kinds take an object from the running script's
 * participants, iterator or temporary objects, or from the focused dialog. ResolveWidget and
 * ResolveDialog share these lookups and narrow the result to a widget or to its dialog.
 */
#include "gcgamecore/gcui/gcdesireduiwidgethelper.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuiwidget.h"

namespace {

// Indexed by kind, so the entries must keep the order of the kind constants.
constexpr const char* KIND_NAMES[gcDesiredUIWidgetHelper::NUM_KINDS] = {
    "<none>",         "<Initiator>",        "<Participant1>", "<Participant2>",
    "<Participant3>", "<Iterator>",         "<TempObject1>",  "",
    "<TempObject2>",  "<FocusedControl>",   "<TempObject3>",  "<TempObject4>",
    "<TempObject5>",  "<MouseOverControl>", "<TempObject6>",
};

// The temporary object of a kind (0-5); -1 for kinds that name none.
int TempObjectOfKind(int kind) {
    using H = gcDesiredUIWidgetHelper;
    if (kind == H::KIND_TEMPOBJECT1) return 0;
    if (kind == H::KIND_TEMPOBJECT2) return 1;
    // These three kinds are consecutive: the fourth temporary object gives 1 + 2 = 3. The others
    // lie apart and are mapped singly.
    if (kind >= H::KIND_TEMPOBJECT3 && kind <= H::KIND_TEMPOBJECT5) return kind - H::KIND_TEMPOBJECT3 + 2;
    if (kind == H::KIND_TEMPOBJECT6) return 5;
    return -1;
}

// The open copy of a data dialog; the dialog itself otherwise.
gcUIDialog* Instance(gcUIDialog* dialog) {
    // Without an open copy GetDialogInstance returns the data dialog itself, so the result is then
    // the template.
    return dialog && dialog->IsDataDialog() ? gcUI::GetGlobal().GetDialogInstance(dialog) : dialog;
}

}  // namespace

const char* gcDesiredUIWidgetHelper::GetKindName(int kind) {
    return kind >= 0 && kind < NUM_KINDS && kind != KIND_FIXED ? KIND_NAMES[kind] : "???";
}

cBase* gcDesiredUIWidgetHelper::ResolveKind() const {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    const gcScriptFrame* frame = gcScriptContext::GetFrame();
    // This also covers the focus and mouse-over kinds: outside a running script they resolve to
    // null.
    if (!params || !frame) return nullptr;
    // The initiator is participant 0, so the second participant gives index 2.
    if (m_nKind >= KIND_INITIATOR && m_nKind <= KIND_PARTICIPANT3)
        return params->pParticipants[m_nKind - KIND_INITIATOR];
    if (m_nKind == KIND_ITERATOR) return frame->pIterator;
    const int temp = TempObjectOfKind(m_nKind);
    if (temp >= 0) return frame->pTempObjects[temp];
    if (m_nKind != KIND_FOCUSED && m_nKind != KIND_MOUSEOVER) return nullptr;
    // Asks the global UI, not the one in the current scope.
    const gcUIDialog* focused = gcUI::GetGlobal().GetFocusedDialog();
    if (!focused) return nullptr;
    return m_nKind == KIND_FOCUSED ? focused->GetFocusedWidget() : focused->GetMouseOverWidget();
}

gcUIWidget* gcDesiredUIWidgetHelper::ResolveFixed() const {
    const gcUIDialog* dialog = Instance(m_Widget.GetOwner());
    return dialog ? dialog->Get(m_Widget.GetItemPair().GetValue()) : nullptr;
}

cBase* gcDesiredUIWidgetHelper::ResolveWidget(const cType* type, bool bReport) const {
    if (m_nKind == KIND_NONE) return nullptr;
    cBase* widget = m_nKind == KIND_FIXED ? ResolveFixed() : DynamicCast<gcUIWidget>(ResolveKind());
    // A null type matches nothing, so callers must name one.
    if (widget && (!type || !widget->IsA(type))) widget = nullptr;
    if (!widget && bReport) cREPORT("Action/Evaluation: Selects invalid UI Widget.");
    return widget;
}

gcUIDialog* gcDesiredUIWidgetHelper::ResolveDialog(bool bReport) const {
    if (m_nKind == KIND_NONE) return nullptr;
    gcUIDialog* dialog = nullptr;
    if (m_nKind == KIND_FIXED) {
        dialog = m_Widget.GetOwner();
    } else if (cBase* object = ResolveKind()) {
        dialog = DynamicCast<gcUIDialog>(object);
        if (const gcUIWidget* widget = DynamicCast<gcUIWidget>(object)) dialog = widget->GetDialog();
    }
    // Applied to script objects as well, so a data dialog passed as a participant leads to its
    // open copy.
    dialog = Instance(dialog);
    if (!dialog && bReport) cREPORT("Action/Evaluation: Selects invalid UI dialog.");
    return dialog;
}

void gcDesiredUIWidgetHelper::Describe(cTextWriter& text) const {
    if (m_nKind != KIND_FIXED) {
        text.Append(GetKindName(m_nKind));
        return;
    }
    text.Append(m_Widget.GetOwnerHandle().GetName());
    if (const gcUIWidget* widget = ResolveFixed())
        text.Append('.').Append(widget->GetName());
    else if (m_Widget.GetOwner() && m_Widget.GetItemPair().GetValue() != 0)
        text.Append(".???");
}

bool gcDesiredUIWidgetHelper::DescribeIfSet(cTextWriter& text, bool bComma) const {
    // A fixed choice whose widget cannot be found counts as not set and adds no text, not even the
    // comma.
    if (m_nKind == KIND_NONE || (m_nKind == KIND_FIXED && !ResolveFixed())) return false;
    if (bComma) text.Append(", ");
    Describe(text);
    return true;
}

#if !defined(KG_FINAL)
void gcDesiredUIWidgetHelper::Write(cWriteBlock& block) const {
    gcDesiredObjectHelper::WriteKindAndRef(block, VERSION, m_nKind, m_Widget);
}
#endif

bool gcDesiredUIWidgetHelper::Read(cReadBlock& block) {
    return gcDesiredObjectHelper::ReadKindAndRef(block, VERSION, m_nKind, m_Widget);
}
