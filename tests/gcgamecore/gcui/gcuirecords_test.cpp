// The records of dialogs, widgets and widget groups: round trips, older versions, the fix-ups after
// reading, and the bounds on what a file may claim.
#include <gtest/gtest.h>

#include "ccore/cstreamops.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "uitestkit.h"

namespace {

// Writes UI objects to temporary files, reads them into other objects and compares values, bytes
// or log text. Current records come from the objects' own Write through Save, while older and
// damaged ones are put together by hand in the lambdas given to SaveRaw. The two static helpers
// hold the layouts shared by those hand-made records, and MakeMenu gives the round trip and
// overrun tests a dialog with values that can be recognised after reading. Loads mostly go into a
// second dialog, so that the values found there have to come from the file.
class UIRecords : public UITest {
protected:
    // A dialog with a root grid of two widgets and a nested group holding a third.
    gcUIDialog* MakeMenu() {
        // The caller owns the returned dialog and deletes it. The order of the calls below
        // matters, because controls take table slots in the order they are added: First gets slot
        // 0 and the inner group slot 1, which the round trip test relies on.
        gcUIDialog* dialog = MakeDialog("Menu");
        dialog->SetDialogFlags(gcUIDialog::DLGF_PAUSEGAME | gcUIDialog::DLGF_FRAME);
        // Comes after the flags because the frame sprites follow DLGF_FRAME. The round trip test
        // expects nine of them in the dialog that was read.
        dialog->SyncFrameSprites();
        dialog->SetMaxInstances(3);
        dialog->SetTransition(gcUIDialog::TRANSITION_OPACITY);
        gcUIWidgetGroup& root = dialog->GetRoot();
        root.SetGridSize(2, 1);
        AddWidget(root, 0, 0, "First", 20.0f, 10.0f)->SetRotation(30.0f);
        gcUIWidgetGroup* inner = AddGroup(root, 1, 0, 1, 2);
        inner->SetGroupFlags(gcUIWidgetGroup::UIGF_CLIPCHILDREN | gcUIWidgetGroup::UIGF_OWNFRAME);
        // Offsets are stored in quarter pixels, so 10.0 becomes the word 40 that the round trip
        // test looks for.
        inner->SetContentOffset(0, 10.0f);
        inner->SetMinSize(mVector2(40.0f, 30.0f));
        // Second and Third share cell (0, 1) while cell (0, 0) of the inner grid stays empty, so
        // one record covers both a ring of two and an empty cell.
        AddWidget(*inner, 0, 1, "Second");
        AddWidget(*inner, 0, 1, "Third");
        return dialog;
    }

    // The widget part of a version-5 block: no rotation.
    static void WriteWidget5(cFile& file, const gcUIWidget& widget, uint32_t flags, uint32_t handle) {
        cWriteBlock block(file, 5);
        // The qualified call writes just the named base part. A plain Write would produce a whole
        // record of the current version inside this block.
        widget.cNamed::Write(file);
        block.WriteU32(flags);
        block.WriteU32(handle);
        block.WriteU32(4);
        for (int i = 0; i < 4; ++i) block.WriteU32(0);
        block.WriteInt(5);
        for (int i = 0; i < 6; ++i) block.WriteS16(0);
        block.WriteU32(0);
        block.End();
    }
    // A dialog record of an older version with the given limit and transition.
    static void WriteDialog(cFile& file, gcUIDialog& dialog, uint32_t version, int32_t limit,
                            uint8_t transition) {
        cWriteBlock block(file, version);
        // Qualified for the same reason as in WriteWidget5: the dialog's own fields follow by hand
        // in the order of the old layout.
        dialog.cObject::Write(file);
        block.WriteU32(0);
        // The instance limit is stored from version 10 on, so for versions 7 to 9 the reader has
        // to supply it.
        if (version >= 10) block.WriteInt(limit);
        // The control count, in the place where AFileCannotOverrunTheTables writes its bad values.
        block.WriteInt(0);
        block.WriteU32(0);
        // The root goes out through its ordinary Write, so only the dialog layer of the record is
        // old.
        dialog.GetRoot().Write(file);
        block.WriteU8(0);
        block.WriteU8(0);
        block.WriteU32(0);
        block.WriteU32(0);
        block.WriteInt(5);
        for (int i = 0; i < 4; ++i) block.WriteFloat(0.0f);
        block << cHandleT<eSpriteMtl>();
        block.WriteFloat(0.5f);
        block.WriteU32(0);
        // Version 7 goes straight to the last word, version 8 adds the transition block, and
        // version 9 adds one more material handle after it. A field written under the wrong
        // version shifts whatever is read behind it.
        if (version >= 8) {
            block.WriteU8(transition);
            block.WriteObjectRef(nullptr);
            for (int i = 0; i < 4; ++i) block.WriteFloat(0.0f);
        }
        if (version >= 9) block << cHandleT<eSpriteMtl>();
        block.WriteU32(0);
        block.End();
    }
};

// Saving, loading and saving again must give the same bytes. That alone would not notice a field
// that both saves leave out, so the getters also check values set by MakeMenu.
TEST_F(UIRecords, EveryClassRoundTripsItsCurrentVersionByteForByte) {
    gcUIDialog* dialog = MakeMenu();
    const std::string first = Save(*dialog, "first");
    gcUIDialog* read = MakeDialog("Read");
    ASSERT_TRUE(Load(*read, first));
    EXPECT_EQ(Bytes(Save(*read, "second")), Bytes(first));
    EXPECT_EQ(read->GetMaxInstances(), 3);
    EXPECT_EQ(read->GetTransition(), gcUIDialog::TRANSITION_OPACITY);
    EXPECT_EQ(read->GetFrameSprites().GetSize(), 9);
    EXPECT_EQ(read->GetNumControls(), dialog->GetNumControls());
    // Each widget took its slot by its handle.
    for (int i = 0; i < dialog->GetNumControls(); ++i) {
        const gcUIWidget* original = dialog->GetControl(i);
        const gcUIWidget* copy = read->GetControl(i);
        // ASSERT leaves the test here, since the lines below dereference the copy.
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_EQ(copy->GetHandle(), original->GetHandle());
        EXPECT_STREQ(copy->GetName(), original->GetName());
        // The copies must point at the dialog that read them, not at the one they were saved from.
        EXPECT_EQ(copy->GetDialog(), read);
    }
    // The cast relies on slot 1 holding the inner group, as laid out by MakeMenu. The reference
    // points into read, so read has to outlive the Save calls that use it further down.
    const gcUIWidgetGroup& inner = static_cast<const gcUIWidgetGroup&>(*read->GetControl(1));
    EXPECT_EQ(inner.GetContentOffsetWord(0), 40);
    EXPECT_EQ(inner.GetMinSize().x, 40.0f);
    EXPECT_EQ(read->GetControl(0)->GetRotation(), 30.0f);
    const gcUIWidget* second = inner.GetFirstInCell(gcUIWidgetGroup::Cell{0, 1});
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Second");
    EXPECT_STREQ(inner.GetNextInCell(second)->GetName(), "Third");
    // The ring is walked like a list: after its last widget comes null, not the first one again.
    EXPECT_EQ(inner.GetNextInCell(inner.GetNextInCell(second)), nullptr);

    // A group and a widget alone.
    const std::string group = Save(inner, "group");
    auto* groupRead = LoadNew<gcUIWidgetGroup>(group);
    EXPECT_EQ(Bytes(Save(*groupRead, "group2")), Bytes(group));
    const std::string widget = Save(*read->GetControl(0), "widget");
    auto* widgetRead = LoadNew<tSpriteWidget>(widget);
    EXPECT_EQ(Bytes(Save(*widgetRead, "widget2")), Bytes(widget));
    delete widgetRead;
    delete groupRead;
    delete read;
    delete dialog;
}

// Each record is offered limit 4 and transition 2. Version 7 stores neither and must give 1 and 0,
// versions 8 and 9 keep the transition but give limit 1, and version 10 returns both, 4 and 2.
TEST_F(UIRecords, OlderDialogsReadTheirDefaults) {
    const struct {
        uint32_t version;
        int32_t limit;
        uint8_t transition;
    } cases[] = {{7, 1, 0}, {8, 1, 2}, {9, 1, 2}, {10, 4, 2}};
    gcUIDialog* source = MakeDialog("Old");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string path = SaveRaw([&](cFile& file) { WriteDialog(file, *source, c.version, 4, 2); });
        gcUIDialog* read = MakeDialog("Read");
        // Values that no case expects. A reader that left an unstored field untouched would show 7
        // or TRANSITION_SLIDE below.
        read->SetMaxInstances(7);
        read->SetTransition(gcUIDialog::TRANSITION_SLIDE);
        ASSERT_TRUE(Load(*read, path));
        EXPECT_EQ(read->GetMaxInstances(), c.limit);
        EXPECT_EQ(read->GetTransition(), c.transition);
        EXPECT_EQ(read->GetTransitionMaterial().Get(), nullptr);
        EXPECT_FALSE(read->GetRoot().HasFlags(gcUIWidget::UIWF_VISIBLE));
        delete read;
    }
    delete source;
}

TEST_F(UIRecords, OlderGroupsAndWidgetsReadTheirDefaults) {
    auto* widget = Make<tSpriteWidget>();
    widget->SetName("W");
    // A version-8 group that fixes its columns fixes its rows too.
    const std::string group = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 8);
        // Writes the gcUIWidget part of the sprite widget, which serves as the base part of the
        // group record.
        widget->gcUIWidget::Write(file);
        block.WriteU32(gcUIWidgetGroup::UIGF_FIXEDCOLUMNS);
        block.WriteU32(0);
        block.WriteU32(0);
        block.WriteU8(200);
        block.WriteU32(0);
        block.WriteS16(0);
        block.WriteS16(0);
        block.WriteFloat(0.0f);
        block.WriteFloat(0.0f);
        block.End();
    });
    bool ok = false;
    auto* read = LoadNew<gcUIWidgetGroup>(group, &ok);
    EXPECT_TRUE(ok);
    // The file stored a single flag, yet two bits are set: the reader added the one for fixed
    // rows.
    EXPECT_EQ(read->GetGroupFlags(), 0x21u);
    EXPECT_EQ(read->GetOpacityByte(), 200);
    EXPECT_EQ(read->GetNumRows(), 0);
    mVector2 outer, content;
    // Shown first, so that being hidden cannot be the reason for the zero size.
    read->SetVisible(true);
    read->Layout(outer, content, gcUIWidget::LAYOUT_REMEASURE);
    EXPECT_EQ(content.x, 0.0f) << "zero rows measure nothing";
    EXPECT_EQ(content.y, 0.0f);

    // A version-5 widget has no rotation; run-time bits from the file are dropped.
    widget->SetRotation(45.0f);
    // Of these six bits only ENABLED and FRAMED may survive the read. The reader then sets the two
    // refresh bits and LAYOUTDIRTY itself, so the widget is updated and laid out afresh.
    const uint32_t stored = gcUIWidget::UIWF_ENABLED | gcUIWidget::UIWF_FOCUSED |
                            gcUIWidget::UIWF_POINTEROVER | gcUIWidget::UIWF_NOUPDATEHANDLER |
                            gcUIWidget::UIWF_VISIBLEINTREE | gcUIWidget::UIWF_FRAMED;
    const std::string old = SaveRaw([&](cFile& file) { WriteWidget5(file, *widget, stored, 0x10001); });
    ASSERT_TRUE(Load(*widget, old));
    // The 45 degrees set before loading must be replaced by 0, though the record holds no rotation
    // at all.
    EXPECT_EQ(widget->GetRotation(), 0.0f);
    EXPECT_EQ(widget->GetFlags(), gcUIWidget::UIWF_ENABLED | gcUIWidget::UIWF_FRAMED |
                                      gcUIWidget::UIWF_REFRESHUPDATE | gcUIWidget::UIWF_REFRESHINPUT |
                                      gcUIWidget::UIWF_LAYOUTDIRTY);
    EXPECT_EQ(widget->GetHandle(), 0x10001u);
    delete read;
    delete widget;
}

// The cases lie just outside what each class reads. The number after the slash is the oldest
// version accepted, so it stays the same whether the record is too old or too new: [4/5] and [7/5]
// for a widget.
TEST_F(UIRecords, VersionsOutsideTheRangeFailAndTheFileGoesOn) {
    auto* widget = Make<tSpriteWidget>();
    widget->SetName("W");
    auto* group = Make<gcUIWidgetGroup>();
    gcUIDialog* dialog = MakeDialog("D");
    const struct {
        cBase* object;
        uint32_t version;
        const char* text;
    } cases[] = {
        {widget, 4, "Read failed for object of type: [gcUIWidget]. FileVersion: [4/5]"},
        {widget, 7, "Read failed for object of type: [gcUIWidget]. FileVersion: [7/5]"},
        {group, 7, "Read failed for object of type: [gcUIWidgetGroup]. FileVersion: [7/8]"},
        {group, 10, "Read failed for object of type: [gcUIWidgetGroup]. FileVersion: [10/8]"},
        {dialog, 6, "Read failed for object of type: [gcUIDialog]. FileVersion: [6/7]"},
        {dialog, 12, "Read failed for object of type: [gcUIDialog]. FileVersion: [12/7]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = SaveRaw([&](cFile& file) {
            {
                // The extra scope closes the rejected block before the next one opens, so the two
                // stand side by side and are not nested.
                cWriteBlock block(file, c.version);
                block.WriteU32(99);
                block.End();
            }
            cWriteBlock after(file, 1);
            after.WriteU32(0x5EED);
            after.End();
        });
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        // Read is called directly and not through Load, because the same open file is needed for
        // the block behind the rejected one.
        EXPECT_FALSE(c.object->Read(file, &m_pool));
        EXPECT_TRUE(log.Contains(c.text));
        // Works only if the failed read left the file at the end of its block. Stopping at the
        // payload would give 99 or a bad header instead of 0x5EED.
        cReadBlock after(file, 1, true);
        EXPECT_EQ(after.ReadU32(), 0x5EEDu) << "the next block reads";
        after.End();
        file.Close();
    }
    delete dialog;
    delete group;
    delete widget;
}

TEST_F(UIRecords, AFileCannotOverrunTheTables) {
    gcUIDialog* dialog = MakeMenu();
    // The low 16 bits of a handle are the slot and the bits above them a serial. This one names
    // slot 0.
    const uint32_t handle = dialog->GetControl(0)->GetHandle();
    // A widget whose handle lies outside the table is not stored.
    {
        gcUIDialog* small = MakeDialog("Small");
        small->GetRoot().SetGridSize(1, 1);
        auto* widget = Make<tSpriteWidget>(&small->GetRoot());
        widget->SetName("Far");
        // Slot 40 with serial 1, while the table below has a single slot. Setting the handle by
        // hand goes around AddControl, which would have picked a slot that fits.
        widget->SetHandle(0x10000 | 40);
        small->GetRoot().AddWidget(gcUIWidgetGroup::Cell{0, 0}, widget);
        small->SetNumControls(1);
        const std::string path = Save(*small, "small");
        cLogCapture log;
        gcUIDialog* read = MakeDialog("Read");
        // The load as a whole succeeds; just the widget that does not fit is dropped, and its cell
        // ends up empty.
        EXPECT_TRUE(Load(*read, path));
        EXPECT_TRUE(log.Contains("Invalid UI control index while replacing/copying."));
        EXPECT_EQ(read->GetRoot().GetFirstInCell(gcUIWidgetGroup::Cell{0, 0}), nullptr);
        delete read;
        delete small;
    }
    // Two widgets of one handle: the second is refused, the first stays in its ring.
    {
        gcUIDialog* twice = MakeDialog("Twice");
        twice->GetRoot().SetGridSize(1, 2);
        for (int column = 0; column < 2; ++column) {
            auto* widget = Make<tSpriteWidget>(&twice->GetRoot());
            widget->SetName(column ? "B" : "A");
            widget->SetHandle(handle);
            twice->GetRoot().AddWidget(gcUIWidgetGroup::Cell{0, column}, widget);
        }
        // The smallest table that contains the shared slot: slot 0 needs a count of 1. The refusal
        // therefore comes from the slot being taken and not from its index.
        twice->SetNumControls(int(handle & 0xFFFF) + 1);
        const std::string path = Save(*twice, "twice");
        cLogCapture log;
        gcUIDialog* read = MakeDialog("Read");
        EXPECT_TRUE(Load(*read, path));
        EXPECT_TRUE(log.Contains("Invalid UI control index while replacing/copying."));
        // Cell (0, 0) is read before cell (0, 1), so A reaches the slot first.
        EXPECT_STREQ(read->Get(handle)->GetName(), "A");
        EXPECT_EQ(read->GetRoot().GetFirstInCell(gcUIWidgetGroup::Cell{0, 1}), nullptr);
        delete read;
        delete twice;
    }
    // Counts the record cannot hold fail the read.
    const struct {
        const char* what;
        // The largest count allowed is 0xFFFF, so 0x10000 is the first one too many.
        int32_t controls;
        // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits and would pass for an empty
        // grid. 100 times 100 does not overflow, but claims 10000 cells that the block does not
        // contain.
        uint32_t rows, columns;
        const char* text;
    } cases[] = {
        {"negative controls", -1, 0, 0, "control count [-1]"},
        {"too many controls", 0x10000, 0, 0, "control count [65536]"},
        {"huge grid", 0, 0x10000, 0x10000, "does not fit its record"},
        {"grid past the block", 0, 100, 100, "does not fit its record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, 11);
            dialog->cObject::Write(file);
            block.WriteU32(0);
            block.WriteInt(1);
            block.WriteInt(c.controls);
            block.WriteU32(0);
            {
                cWriteBlock group(file, 9);
                dialog->GetRoot().gcUIWidget::Write(file);
                group.WriteU32(0);
                group.WriteU32(c.rows);
                group.WriteU32(c.columns);
                // The group ends right behind its counts, so a grid with any cells claims more
                // than the record has.
                group.End();
            }
            block.End();
        });
        cLogCapture log;
        gcUIDialog* read = MakeDialog("Read");
        EXPECT_FALSE(Load(*read, path));
        EXPECT_TRUE(log.Contains(c.text));
        // A refused count must not have reached the dialog, which is deleted next and has to cope
        // with a half-finished read.
        EXPECT_LE(read->GetNumControls(), 0xFFFF);
        delete read;
    }
    delete dialog;
}

// The loop hangs 65 groups below the root, one more than MAX_READ_DEPTH, each in the only cell of
// the one before. AddGroup returns the new group, which becomes the next parent. Saving has to
// manage this depth, as the limit is checked on reading.
TEST_F(UIRecords, GroupsNestedTooDeeplyFail) {
    gcUIDialog* dialog = MakeDialog("Deep");
    gcUIWidgetGroup* group = &dialog->GetRoot();
    group->SetGridSize(1, 1);
    for (int i = 0; i < gcUIWidgetGroup::MAX_READ_DEPTH + 1; ++i) group = AddGroup(*group, 0, 0, 1, 1);
    const std::string path = Save(*dialog, "deep");
    cLogCapture log;
    gcUIDialog* read = MakeDialog("Read");
    EXPECT_FALSE(Load(*read, path));
    EXPECT_TRUE(log.Contains("nested deeper than [64]"));
    delete read;
    delete dialog;
}

}  // namespace
