// Desired strings, dialogs and widgets: slots, fixed references and offsets, the relationship path
// of strings, the widget kinds with the focus and the mouse, data dialogs and their open copies,
// and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "ccore/cwriteblock.h"
#include "desiredtestkit.h"
#include "gcgamecore/gcscript/gcdesiredstring.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"
#include "gcgamecore/gcui/gcdesireduiwidget.h"

namespace {

// Checks how a desired string, dialog or widget turns into a live object and how it describes
// itself as text. A test sets the kind, fixed reference, offset or relationship, fills the
// participant, iterator and temp object slots of a local tScript, then calls Resolve and compares
// pointers. The tScript has to exist before the slots can be read, because the resolvers look at
// the running script and are not given one. The flag passed to Resolve asks for failures to be
// reported, so many cases run both ways and count the messages caught by cLogCapture. The dialog
// and widget tests also depend on which dialogs are open in the global gcUI.
constexpr const char* INVALID_STRING = "Action/Evaluation: Selects invalid string.";
constexpr const char* INVALID_WIDGET = "Action/Evaluation: Selects invalid UI Widget.";
constexpr const char* INVALID_DIALOG = "Action/Evaluation: Selects invalid UI dialog.";

class DesiredUITest : public DesiredTest {
protected:
    // A table of n strings "S0", "S1" ...; refs[i] names string i.
    gcStringTable* MakeStrings(int n, const char* name, gcStringRef* refs = nullptr) {
        // The counter is raised before use, so tables made in one test do not share an id.
        gcStringTable* table = MakeTable(++m_nGuids, name);
        for (int i = 0; i < n; ++i) {
            auto* string = Make<gcString>(table);
            // The digit is '0' + i, so the names are plain digits only for n up to 10; refs, when
            // given, needs room for n entries.
            const std::u16string text = u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            string->SetText(text.c_str());
            gcStringRef ref;
            table->AddString(string, ref);
            if (refs) refs[i] = ref;
        }
        return table;
    }
    // Gives the desired string a constant offset in place of the one it had, so a test can call
    // this again to move on to its next case.
    void SetOffset(gcDesiredString& desired, float value) {
        auto* offset = Make<tValConst>(&desired);
        offset->m_fValue = value;
        desired.m_pOffset.Set(offset);
    }
    // Building a cTextWriter does not clear its buffer, so the returned text relies on Describe
    // writing something.
    static std::string WidgetText(const gcDesiredUIWidgetHelper& helper) {
        char buffer[256];
        cTextWriter text(buffer, sizeof(buffer));
        helper.Describe(text);
        return buffer;
    }
};

TEST_F(DesiredUITest, TablesInSlotsGiveTheStringAtTheOffset) {
    gcStringTable* table = MakeStrings(4, "Lines");
    auto* desired = Make<gcDesiredString>();
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_TEMPOBJECT1;
    tScript script;
    script.frame.pTempObjects[0] = table;
    // An expected value of -1 means no string. The offset is cut toward zero before the range
    // check: 2.7 gives 2 and -0.9 gives 0, while -1.0 falls below the table and 4.0 is one past
    // its last index, 3. NAN and 3e9 have no int value and must be refused as well.
    const struct {
        float offset;
        int expected;
    } cases[] = {{2.7f, 2}, {0.0f, 0}, {-0.9f, 0}, {3.0f, 3}, {4.0f, -1}, {-1.0f, -1}, {NAN, -1}, {3e9f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        SetOffset(*desired, c.offset);
        // A new capture for each case keeps the counts apart: the quiet call must leave 0
        // messages, and the reporting call adds 1 only where no string is found.
        cLogCapture log;
        EXPECT_EQ(desired->Resolve(false), c.expected < 0 ? nullptr : table->GetString(c.expected));
        EXPECT_EQ(log.Count(INVALID_STRING), 0);
        desired->Resolve(true);
        EXPECT_EQ(log.Count(INVALID_STRING), c.expected < 0 ? 1 : 0);
    }
    // A string in the slot is taken as it is.
    script.frame.pTempObjects[0] = table->GetString(1);
    // An offset of 2 is in place so that getting string 1 back shows that offsets do not apply to
    // a string held directly in the slot.
    SetOffset(*desired, 2.0f);
    EXPECT_EQ(desired->Resolve(false), table->GetString(1));
    // Anything else, and no running script, gives nothing.
    script.frame.pTempObjects[0] = MakeEntity();
    EXPECT_EQ(desired->Resolve(false), nullptr);
    delete desired;
}

TEST_F(DesiredUITest, FixedStringsMoveByTheOffsetInsideTheirTable) {
    gcStringRef refs[3];
    MakeStrings(3, "Lines", refs);
    auto* desired = Make<gcDesiredString>();
    // The kind is left at its default, under which the fixed reference is used.
    desired->m_Helper.m_String = refs[0];
    EXPECT_EQ(Text(*desired), "Lines.S0");
    EXPECT_EQ(Text(*desired, true), "String( Lines.S0 )");
    {
        cLogCapture log;
        // Even a fixed reference needs a running script. Without one the result is null, and
        // nothing is logged although reporting was asked for.
        EXPECT_EQ(desired->Resolve(true), nullptr);  // no script runs
        EXPECT_EQ(log.Count(INVALID_STRING), 0);
    }
    tScript script;
    EXPECT_EQ(desired->Resolve(false), refs[0].GetItem());
    SetOffset(*desired, 1.0f);
    EXPECT_EQ(desired->Resolve(false), refs[1].GetItem());
    EXPECT_EQ(Text(*desired), "Lines.S0 + 1");
    // String 2 moved by 1 is index 3, past the end of the three-string table, so the move does not
    // wrap or stop at the last string.
    desired->m_Helper.m_String = refs[2];
    EXPECT_EQ(desired->Resolve(false), nullptr);
    // A reference that does not resolve names its table, or "<none>".
    desired->m_Helper.m_String = gcStringRef(
        refs[0].GetOwner(), gcStringTable::StringPair(refs[0].GetItemPair().GetValue() ^ 0x20000));
    // The changed pair value matches no string but the owner is still known, so the table's name
    // stands alone. The offset of 1 set earlier is still written after it.
    EXPECT_EQ(Text(*desired), "Lines + 1");
    desired->m_Helper.m_String = gcStringRef();
    desired->m_pOffset.Clear();
    EXPECT_EQ(Text(*desired), "<none>");
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_INITIATOR;
    // The initiator kind has no text of its own in a desired string, so it falls to the marker for
    // unknown kinds.
    EXPECT_EQ(Text(*desired), "???");
    delete desired;
}

TEST_F(DesiredUITest, TheRelationshipPathReportsWhateverTheCallerAsked) {
    gcStringTable* table = MakeStrings(3, "Three");
    auto* desired = Make<gcDesiredString>();
    auto* relationship = Make<tRelationship>(desired);
    // Once a relationship is set it decides the table, and the fixed reference, still empty here,
    // is not what gets resolved.
    desired->m_pRelationship.Set(relationship);
    tScript script;
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(false), nullptr);
    // The relationship has no object yet. The message appears although Resolve was called with
    // false, unlike on the slot path.
    EXPECT_EQ(log.Count("Desired String selects invalid string table"), 1);
    relationship->SetObject(table);
    EXPECT_EQ(desired->Resolve(false), table->GetString(0));
    SetOffset(*desired, 2.5f);
    EXPECT_EQ(desired->Resolve(false), table->GetString(2));
    SetOffset(*desired, 3.0f);
    EXPECT_EQ(desired->Resolve(false), nullptr);
    // Offset 3 is one past the last index of the three strings. This path logs its own message
    // with the table's name and the offset, and the general one stays at 0.
    EXPECT_TRUE(log.Contains("Desired String selects invalid string table [Three] offset [3]"));
    EXPECT_EQ(Text(*desired), "Rel + 3");
    EXPECT_EQ(log.Count(INVALID_STRING), 0);
    delete desired;
}

TEST_F(DesiredUITest, CopiesAndOlderValueRecords) {
    gcStringRef refs[2];
    MakeStrings(2, "Lines", refs);
    auto* desired = Make<gcDesiredString>();
    desired->m_Helper.m_String = refs[1];
    // An offset of 4 lies outside the two-string table, which does no harm because this test
    // copies and reads the string without resolving it.
    SetOffset(*desired, 4.0f);
    auto* copy = Make<gcDesiredString>();
    *copy = *desired;
    ASSERT_NE(copy->m_pOffset.Get(), nullptr);
    // The copy must have an offset object of its own, since both desired strings are deleted at
    // the end.
    EXPECT_NE(copy->m_pOffset.Get(), desired->m_pOffset.Get());
    EXPECT_EQ(copy->m_Helper.m_String, refs[1]);

    // An older value record: the reference and the offset block, read into kind 7.
    const std::string old = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 1);
        block << refs[0];
        cWriteBlock offset(file, 1);
        offset << desired->m_pOffset;
        offset.End();
        block.End();
    });
    // The current layout goes into a version 2 block through Write. It refers to string 1 while
    // the older record refers to string 0, so the loop below can tell which data was read.
    const std::string current = SaveRaw(
        [&](cFile& file) {
            cWriteBlock block(file, 2);
            desired->Write(file);
            block.End();
        },
        "current");
    for (const auto& [path, ref] : {std::pair{old, refs[0]}, std::pair{current, refs[1]}}) {
        SCOPED_TRACE(path);
        auto* read = Make<gcDesiredString>();
        // Starting from a different kind proves that reading sets the fixed kind, for the older
        // record too, which stores no kind.
        read->m_Helper.m_nKind = 3;
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        cReadBlock block(file, 2, true);
        // The call is the same for both files, so the older layout has to be recognised from the
        // version 1 block it was written in.
        EXPECT_TRUE(read->ReadCompat(block, 2));
        EXPECT_TRUE(block.End());
        EXPECT_EQ(read->m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);
        EXPECT_EQ(read->m_Helper.m_String, ref);
        ASSERT_NE(read->m_pOffset.Get(), nullptr);
        EXPECT_EQ(read->m_pOffset.GetFloat(), 4.0f);
        delete read;
    }
    delete copy;
    delete desired;
}

TEST_F(DesiredUITest, DialogsTakeAWidgetInitiatorsDialog) {
    gcUIDialog* dialog = MakeDialog("Menu");
    tButton* button = AddButton(dialog);
    auto* desired = Make<gcDesiredUIDialog>();
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_INITIATOR;
    tScript script;
    // A widget as initiator stands for the dialog that contains it; a dialog as initiator is
    // returned as it is.
    script.params.pParticipants[0] = button;
    EXPECT_EQ(desired->Resolve(true), dialog);
    script.params.pParticipants[0] = dialog;
    EXPECT_EQ(desired->Resolve(true), dialog);
    cLogCapture log;
    script.params.pParticipants[0] = MakeEntity();
    EXPECT_EQ(desired->Resolve(true), nullptr);
    script.params.pParticipants[0] = Make<tButton>();  // a widget of no dialog
    EXPECT_EQ(desired->Resolve(true), nullptr);
    // Make does not add the object to m_objects, so the test frees it here. The slot still holds
    // the old pointer, so the kind has to change before the next Resolve.
    delete script.params.pParticipants[0];
    // Both failures above asked for a report and still logged nothing: the initiator kind of a
    // desired dialog fails quietly.
    EXPECT_EQ(log.Count("Selects invalid"), 0);
    // Other kinds follow the generic rule.
    desired->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_TEMPOBJECT1;
    // Only the initiator kind goes from a widget to its dialog. In a temp object slot the same
    // button is simply the wrong type.
    script.frame.pTempObjects[0] = button;
    EXPECT_EQ(desired->Resolve(false), nullptr);
    EXPECT_EQ(log.Count("Selects invalid"), 0);
    EXPECT_EQ(desired->Resolve(true), nullptr);
    EXPECT_TRUE(log.Contains("Action/Evaluation: Selects invalid [Dialog]."));
    script.frame.pTempObjects[0] = dialog;
    EXPECT_EQ(desired->Resolve(true), dialog);
    delete desired;
}

TEST_F(DesiredUITest, WidgetKindsAndTheirTexts) {
    gcUIDialog* dialog = MakeDialog("Menu");
    // One button for each script slot: 4 participants, 1 iterator and 6 temp objects. As no two
    // slots share a button, a mix-up between slots shows as a wrong pointer.
    tButton* widgets[11];
    for (tButton*& widget : widgets) widget = AddButton(dialog);
    tButton* focused = AddButton(dialog, "Focused");
    tButton* hovered = AddButton(dialog, "Hovered");
    tButton* fixed = AddButton(dialog, "Fixed");
    dialog->SetFocus(focused->GetHandle());
    dialog->GetMousePointer().m_pHovered = hovered;
    // The focus and mouse kinds look through the open dialogs, so the dialog must be open before
    // they can find anything.
    gcUI::GetGlobal().OpenDialog(dialog, nullptr);
    tScript script;
    for (int i = 0; i < 4; ++i) script.params.pParticipants[i] = widgets[i];
    script.frame.pIterator = widgets[4];
    for (int i = 0; i < 6; ++i) script.frame.pTempObjects[i] = widgets[5 + i];
    // The kinds are written as plain numbers so that renumbering them fails the test. The temp
    // objects are not in one run: slots 1 to 6 are kinds 6, 8, 10, 11, 12 and 14, with the fixed,
    // focus and mouse kinds in between. 15 and -1 lie just outside the range.
    const struct {
        int kind;
        gcUIWidget* expected;
        const char* text;
    } cases[] = {
        {0, nullptr, "<none>"},
        {1, widgets[0], "<Initiator>"},
        {2, widgets[1], "<Participant1>"},
        {3, widgets[2], "<Participant2>"},
        {4, widgets[3], "<Participant3>"},
        {5, widgets[4], "<Iterator>"},
        {6, widgets[5], "<TempObject1>"},
        {7, fixed, "Menu.Fixed"},
        {8, widgets[6], "<TempObject2>"},
        {9, focused, "<FocusedControl>"},
        {10, widgets[7], "<TempObject3>"},
        {11, widgets[8], "<TempObject4>"},
        {12, widgets[9], "<TempObject5>"},
        {13, hovered, "<MouseOverControl>"},
        {14, widgets[10], "<TempObject6>"},
        {15, nullptr, "???"},
        {-1, nullptr, "???"},
    };
    auto* desired = Make<gcDesiredUIWidget>();
    EXPECT_EQ(desired->m_Helper.m_nKind, gcDesiredUIWidgetHelper::KIND_INITIATOR);
    // The fixed reference stays set through the whole loop, so kinds 0, 15 and -1 also show that
    // it is ignored unless the kind is 7.
    desired->m_Helper.m_Widget = gcUIWidgetRef(dialog, gcUIDialog::WidgetPair(fixed->GetHandle()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        desired->m_Helper.m_nKind = c.kind;
        EXPECT_EQ(desired->Resolve(false), c.expected);
        EXPECT_EQ(Text(*desired), c.text);
    }
    desired->m_Helper.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR;
    EXPECT_EQ(Text(*desired, true), "UI Widget( <Initiator> )");
    delete desired;
}

TEST_F(DesiredUITest, FocusAndMouseFollowTheFocusedDialog) {
    gcUIDialog* back = MakeDialog("Back");
    gcUIDialog* front = MakeDialog("Front");
    tButton* backFocus = AddButton(back);
    tButton* frontFocus = AddButton(front);
    back->SetFocus(backFocus->GetHandle());
    front->SetFocus(frontFocus->GetHandle());
    gcDesiredUIWidgetHelper helper{gcDesiredUIWidgetHelper::KIND_FOCUSED, {}};
    tScript script;
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), nullptr);  // nothing open
    gcUI::GetGlobal().OpenDialog(back, nullptr);
    gcUI::GetGlobal().OpenDialog(front, nullptr);
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), frontFocus);
    // A dialog that never takes the focus is passed over.
    front->SetDialogFlags(gcUIDialog::DLGF_NEVERFOCUS);
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), backFocus);
    // Handle 0 clears the focus. The front dialog is still open and still has a focused button,
    // but the search does not go back to it.
    back->SetFocus(0);
    cLogCapture log;
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), nullptr);
    EXPECT_EQ(log.Count(INVALID_WIDGET), 0);
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), true), nullptr);
    EXPECT_EQ(log.Count(INVALID_WIDGET), 1);
    helper.m_nKind = gcDesiredUIWidgetHelper::KIND_MOUSEOVER;
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), nullptr);
    // The mouse kind follows the same choice of dialog: the front one is still passed over, so the
    // back dialog's pointer counts.
    back->GetMousePointer().m_pHovered = backFocus;
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), backFocus);
    // Kind 0 is never reported.
    helper.m_nKind = gcDesiredUIWidgetHelper::KIND_NONE;
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), true), nullptr);
    EXPECT_EQ(helper.ResolveDialog(true), nullptr);
    // The shorter text matches the widget and dialog messages alike. The one hit is from the
    // reporting focus call above, so kind 0 added none.
    EXPECT_EQ(log.Count("Selects invalid"), 1);
}

TEST_F(DesiredUITest, DataDialogsResolveThroughTheirOpenCopy) {
    gcUIDialog* data = MakeDialog("Menu");
    data->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
    // Puts "Ok" second in the template, so the copy has to find it by handle and not just take its
    // first widget.
    AddButton(data, "First");
    tButton* original = AddButton(data, "Ok");
    gcUIDialog* copy = MakeDialog("Menu");
    tButton* copied = Make<tButton>();
    copied->SetName("Ok");
    copied->SetFlag(
        gcUIWidget::UIWF_FOCUSABLE | gcUIWidget::UIWF_ENABLEDINTREE | gcUIWidget::UIWF_VISIBLEINTREE, true);
    m_objects.push_back(copied);
    // The copy holds its widget at the template widget's handle and is owned by the template.
    copy->SetNumControls(data->GetNumControls());
    copied->SetHandle(original->GetHandle());
    EXPECT_TRUE(copy->ReplaceControl(copied));
    EXPECT_EQ(copy->Get(original->GetHandle()), copied);
    // This ownership is what leads from the data dialog to its copy, but only while the copy is
    // open, as the checks before and after OpenDialog show.
    copy->SetOwner(data);

    gcDesiredUIWidgetHelper helper{gcDesiredUIWidgetHelper::KIND_FIXED,
                                   gcUIWidgetRef(data, gcUIDialog::WidgetPair(original->GetHandle()))};
    tScript script;
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), original);  // no copy open
    EXPECT_EQ(helper.ResolveDialog(false), data);
    gcUI::GetGlobal().OpenDialog(copy, nullptr);
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), copied);
    EXPECT_EQ(helper.ResolveDialog(false), copy);
    EXPECT_EQ(gcUI::GetGlobal().GetDialogInstance(data), copy);
    EXPECT_EQ(gcUI::GetGlobal().GetDialogInstance(copy), copy);
    EXPECT_EQ(gcUI::GetGlobal().GetDialogInstance(nullptr), nullptr);
    // The data dialog's focus is its copy's.
    copy->SetFocus(original->GetHandle());
    EXPECT_EQ(data->GetFocusedWidget(), copied);

    // The initiator's dialog: a widget's, a data dialog's copy.
    helper.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR;
    // Two steps: the original button leads to the data dialog, and that leads to its open copy.
    script.params.pParticipants[0] = original;
    EXPECT_EQ(helper.ResolveDialog(false), copy);
    script.params.pParticipants[0] = data;
    EXPECT_EQ(helper.ResolveDialog(false), copy);
    // A dialog in the slot serves ResolveDialog but is not a widget, so the same helper gives null
    // here.
    EXPECT_EQ(helper.ResolveWidget(gcUIWidget::Type(), false), nullptr);
    script.params.pParticipants[0] = MakeEntity();
    cLogCapture log;
    EXPECT_EQ(helper.ResolveDialog(false), nullptr);
    EXPECT_EQ(log.Count(INVALID_DIALOG), 0);
    EXPECT_EQ(helper.ResolveDialog(true), nullptr);
    // The widget helper reports a failed initiator when asked to, unlike gcDesiredUIDialog, which
    // stays quiet for that kind.
    EXPECT_EQ(log.Count(INVALID_DIALOG), 1);

    // Closing the copy brings the data dialog back.
    gcUI::GetGlobal().CloseDialog(copy);
    EXPECT_EQ(gcUI::GetGlobal().GetDialogInstance(data), data);
}

TEST_F(DesiredUITest, WidgetTextsAndDescribeIfSet) {
    gcUIDialog* dialog = MakeDialog("Menu");
    tButton* button = AddButton(dialog, "Ok");
    gcDesiredUIWidgetHelper helper{gcDesiredUIWidgetHelper::KIND_FIXED,
                                   gcUIWidgetRef(dialog, gcUIDialog::WidgetPair(button->GetHandle()))};
    EXPECT_EQ(WidgetText(helper), "Menu.Ok");
    EXPECT_EQ(dialog->Get(button->GetHandle() ^ 0x10000), nullptr);
    EXPECT_EQ(dialog->Get(button->GetHandle() + 5), nullptr);
    helper.m_Widget = gcUIWidgetRef(dialog, gcUIDialog::WidgetPair(button->GetHandle() ^ 0x10000));
    EXPECT_EQ(WidgetText(helper), "Menu.???");
    char buffer[64] = "x";
    cTextWriter text(buffer, sizeof(buffer));
    EXPECT_FALSE(helper.DescribeIfSet(text, true));
    // A fixed reference that finds no widget counts as not set, and not even the separator is
    // written.
    EXPECT_STREQ(buffer, "x");
    helper.m_Widget = gcUIWidgetRef(dialog, gcUIDialog::WidgetPair());
    EXPECT_EQ(WidgetText(helper), "Menu");
    dialog->SetName("");
    EXPECT_EQ(WidgetText(helper), "( Unnamed )");
    helper.m_Widget = gcUIWidgetRef(dialog, gcUIDialog::WidgetPair(button->GetHandle()));
    // The reference must notice that its dialog is gone and read as empty. The button outlives the
    // dialog and has its link to it cleared.
    Destroy(dialog);
    EXPECT_EQ(WidgetText(helper), "<none>");
    EXPECT_EQ(button->GetDialog(), nullptr);
    helper.m_nKind = gcDesiredUIWidgetHelper::KIND_NONE;
    EXPECT_FALSE(helper.DescribeIfSet(text, true));
    helper.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR;
    EXPECT_TRUE(helper.DescribeIfSet(text, true));
    EXPECT_TRUE(helper.DescribeIfSet(text, false));
    // With true the text is preceded by a comma and a space, with false it is not. The first write
    // replaces the "x" and the second continues after it; the two refused calls left no trace.
    EXPECT_STREQ(buffer, ", <Initiator><Initiator>");
}

// The relationship is kept but never used by a desired widget.
TEST_F(DesiredUITest, AWidgetsRelationshipIsStoredButNotUsed) {
    gcUIDialog* dialog = MakeDialog("Menu");
    tButton* button = AddButton(dialog, "Ok");
    auto* desired = Make<gcDesiredUIWidget>();
    auto* relationship = Make<tRelationship>(desired);
    relationship->SetObject(button);
    desired->m_pRelationship.Set(relationship);
    tScript script;
    // The initiator slot is empty, so null is right; the button would come back if the
    // relationship were followed.
    EXPECT_EQ(desired->Resolve(false), nullptr);
    EXPECT_EQ(Text(*desired), "<Initiator>");
    auto* copy = Make<gcDesiredUIWidget>();
    *copy = *desired;
    EXPECT_NE(copy->m_pRelationship.Get(), nullptr);
    auto* read = Make<gcDesiredUIWidget>();
    ASSERT_TRUE(Load(*read, Save(*desired)));
    EXPECT_NE(read->m_pRelationship.Get(), nullptr);
    EXPECT_EQ(read->m_Helper.m_nKind, gcDesiredUIWidgetHelper::KIND_INITIATOR);
    delete read;
    delete copy;
    delete desired;
}

}  // namespace
