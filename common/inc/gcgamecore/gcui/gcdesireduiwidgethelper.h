#pragma once
// The selection of a desired widget. Kinds (texts in Describe): 0 "<none>"; 1 "<Initiator>", 2-4
// "<Participant1>"-"<Participant3>"; 5 "<Iterator>"; 6 "<TempObject1>"; 7 the fixed widget of a
// dialog; 8 "<TempObject2>"; 9 "<FocusedControl>", the focused widget of the focused dialog; 10, 11,
// 12 "<TempObject3>"-"<TempObject5>"; 13 "<MouseOverControl>", the widget under the mouse in the
// focused dialog; 14 "<TempObject6>"; any other "???". A fixed widget of a data dialog is looked up
// in the dialog's open copy.
//
// A plain record, used by value. Its record is a version-1 block: the kind (u32), then the widget
// reference.

#include <cstdint>

#include "ccore/crecordmember.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcui/gcuidialog.h"

class cBase;
class cReadBlock;
class cType;
class cWriteBlock;

class gcDesiredUIWidgetHelper {
public:
    static constexpr uint32_t VERSION = 1;

    enum eKind : int32_t {
        KIND_NONE = 0,
        KIND_INITIATOR = 1,
        KIND_PARTICIPANT3 = 4,
        KIND_ITERATOR = 5,
        KIND_TEMPOBJECT1 = 6,
        KIND_FIXED = 7,
        KIND_TEMPOBJECT2 = 8,
        KIND_FOCUSED = 9,
        KIND_TEMPOBJECT3 = 10,
        KIND_TEMPOBJECT5 = 12,
        KIND_MOUSEOVER = 13,
        KIND_TEMPOBJECT6 = 14,
        NUM_KINDS = 15,
    };

    // The kind's text; "???" outside the table.
    static const char* GetKindName(int kind);

    // The object of a slot, focus or mouse-over kind in the innermost script context; null for the
    // others, with no script running or when no dialog holds the focus.
    cBase* ResolveKind() const;
    // The selected widget when it is of the type; with bReport a null result (not for kind 0)
    // reports "Action/Evaluation: Selects invalid UI Widget.".
    cBase* ResolveWidget(const cType* type, bool bReport) const;
    // The dialog of the selection (the open copy of a data dialog); with bReport a null result (not
    // for kind 0) reports "Action/Evaluation: Selects invalid UI dialog.".
    gcUIDialog* ResolveDialog(bool bReport) const;
    // Kind 7: the dialog's name ("<none>", "( Unnamed )"), then ".<widget>" or ".???" for a widget
    // that does not resolve; else the kind's text.
    void Describe(cTextWriter& text) const;
    // Nothing, answering false, for kind 0 and a fixed widget that does not resolve; else ", " with
    // bComma and Describe.
    bool DescribeIfSet(cTextWriter& text, bool bComma) const;

#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
    // False when the block failed.
    bool Read(cReadBlock& block);

    int32_t m_nKind = KIND_INITIATOR;
    gcUIWidgetRef m_Widget;

private:
    // The fixed widget, in the open copy of a data dialog.
    gcUIWidget* ResolveFixed() const;
};

// A selection as a field of a record (ccore/crecord.h): assigned when copied; the dialog of a fixed
// widget is visited as a reference.
template <>
struct cRecordMember<gcDesiredUIWidgetHelper> {
    static constexpr cRecordKind KIND = cRecordKind::REFERENCE;
    static constexpr bool Visits() { return true; }
    static void Copy(gcDesiredUIWidgetHelper& to, const gcDesiredUIWidgetHelper& from, cBase&) { to = from; }
    static void Visit(gcDesiredUIWidgetHelper& value, const cRecordVisit& visit) {
        visit.Reference(value.m_Widget.GetOwnerHandle());
    }
};
