// The widget base, widget groups and the dialog's control table.
#include <gtest/gtest.h>

#include "gcgamecore/gcscript/gcscriptframe.h"
#include "uitestkit.h"

namespace {

using Cell = gcUIWidgetGroup::Cell;

// Builds small widget trees in a fresh dialog and checks how widgets, groups and the dialog's
// control table act on each other. SetUp makes the dialog, and most tests fill its root through
// AddWidget or AddGroup, which enter a control both in a grid cell and in the control table. The
// dialog then deletes what it holds, whereas a widget made without a parent is deleted by its
// test. Visibility has to be passed down the tree before layout or drawing is checked, through
// ShowRoot or by switching a group off and on.
class UIWidgets : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        m_pDialog = MakeDialog("Menu");
    }
    void TearDown() override {
        delete m_pDialog;
        UITest::TearDown();
    }
    gcUIWidgetGroup& Root() { return m_pDialog->GetRoot(); }
    gcUIDialog* m_pDialog = nullptr;
};

// Opacity is a byte, scale counts in 1/2048, content offsets in quarter pixels and widget offsets
// in 1/32 pixel. Values outside a field are held at its end and do not wrap round.
TEST_F(UIWidgets, StoredNumbersSaturateInTheirFields) {
    auto* widget = Make<tSpriteWidget>();
    auto* group = Make<gcUIWidgetGroup>();
    widget->SetOpacity(1.2f);
    EXPECT_EQ(widget->GetOpacityByte(), 255);
    widget->SetOpacity(0.5f);
    // 0.5 * 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(widget->GetOpacityByte(), 127);
    widget->SetOpacity(-3.0f);
    EXPECT_EQ(widget->GetOpacityByte(), 0);
    const struct {
        float scale;
        uint16_t stored;
    } scales[] = {{0.5f, 1024}, {1.0f, 2048}, {100.0f, 65535}, {-1.0f, 0}};
    // 0.5 * 2048 is 1024. 100 * 2048 would be 204800, so the 16-bit word stays at 65535, and a
    // negative scale becomes 0.
    for (const auto& c : scales) {
        widget->SetScale(c.scale);
        EXPECT_EQ(widget->GetScaleWord(), c.stored) << c.scale;
    }
    const struct {
        float pixels;
        int16_t stored;
    } offsets[] = {{10.0f, 40}, {-2.5f, -10}, {1e6f, 32767}, {-1e6f, -32768}};
    for (const auto& c : offsets) {
        group->SetContentOffset(1, c.pixels);
        EXPECT_EQ(group->GetContentOffsetWord(1), c.stored) << c.pixels;
    }
    // The stored value stops at 32767, which reads back as 32767 / 32, just under 1024 pixels. The
    // -2 fits exactly as -64.
    widget->SetOffset(mVector2(1e6f, -2.0f));
    EXPECT_EQ(widget->GetOffset().x, 32767 / 32.0f);
    EXPECT_EQ(widget->GetOffset().y, -2.0f);
    delete group;
    delete widget;
}

TEST_F(UIWidgets, NamesAndChecks) {
    EXPECT_STREQ(gcUIWidget::NeighborName(0), "Left");
    EXPECT_STREQ(gcUIWidget::NeighborName(1), "Right");
    EXPECT_STREQ(gcUIWidget::NeighborName(2), "Up");
    EXPECT_STREQ(gcUIWidget::NeighborName(3), "Down");
    EXPECT_STREQ(gcUIWidget::NeighborName(4), "???");
    EXPECT_STREQ(gcUIWidget::NeighborName(-1), "???");
    Root().SetGridSize(1, 1);
    tSpriteWidget* widget = AddWidget(Root(), 0, 0, "A");
    char name[32];
    widget->HandlerName(0, name, sizeof(name));
    EXPECT_STREQ(name, "<none>");
    // There are four directions, 0 to 3, so 4 is the first index past the end.
    EXPECT_ASSERTS(widget->SetNeighbor(4, 0), "( neighbor >= 0 ) && ( neighbor < MAX_NEIGHBORS )");
    EXPECT_ASSERTS(widget->GetNeighbor(-1), "( neighbor >= 0 ) && ( neighbor < MAX_NEIGHBORS )");
    // The handle is not zero and names no control of this dialog. Zero would be accepted, as it
    // stands for no neighbor.
    EXPECT_ASSERTS(widget->SetNeighbor(0, 0x12345),
                   "!hNeighbor || ( GetDialog( )->Get( hNeighbor ) != NULL )");
    // The refused calls must leave the stored neighbor as it was.
    EXPECT_EQ(widget->GetNeighbor(0), 0u);
    // Each of the two calls breaks one condition only: here opacity is 0 with scale 1, in the next
    // scale is 0 with opacity 1. The checks come before the null arguments are used.
    EXPECT_ASSERTS(gcUIWidget::DrawFrame(nullptr, {}, {}, nullptr, 0.0f, 1.0f, 0.0f, false),
                   "fOpacity > 0.0f");
    EXPECT_ASSERTS(gcUIWidget::DrawFrame(nullptr, {}, {}, nullptr, 1.0f, 0.0f, 0.0f, false), "fScale > 0.0f");
    EXPECT_ASSERTS(Root().GetFirstInCell(Cell{1, 0}), "cell.IsValid( GetNumRows( ), GetNumCols( ) )");
    EXPECT_ASSERTS(Root().GetContentOffset(2), "( nAxis >= 0 ) && ( nAxis < 2 )");
    EXPECT_ASSERTS(Root().SetContentOffset(-1, 1.0f), "( nAxis >= 0 ) && ( nAxis < 2 )");
}

TEST_F(UIWidgets, LayoutRotatesAndGroupsShareOutSpace) {
    auto* widget = Make<tSpriteWidget>();
    // Turned by 90 degrees, the box around 100 by 20 is 20 by 100. The comparison allows a small
    // error because sine and cosine are rounded.
    widget->m_vSize.Set(100.0f, 20.0f);
    widget->SetRotation(90.0f);
    mVector2 outer, content;
    widget->Layout(outer, content, gcUIWidget::LAYOUT_FORCE);
    EXPECT_NEAR(outer.x, 20.0f, 1e-3f);
    EXPECT_NEAR(outer.y, 100.0f, 1e-3f);
    delete widget;

    // Three rows share a height of 120, so an even share is 40. In the first case no row needs
    // more and each gets 40. In the second the row of 50 keeps its size, and the remaining 70 is
    // split into 35 and 35.
    const struct {
        float rows[3];
        float expected[3];
    } cases[] = {{{10, 40, 10}, {40, 40, 40}}, {{10, 50, 10}, {35, 50, 35}}};
    for (const auto& c : cases) {
        auto* group = Make<gcUIWidgetGroup>();
        group->SetGroupFlags(gcUIWidgetGroup::UIGF_FIXEDCOLUMNS);
        group->SetGridSize(3, 1);
        for (int r = 0; r < 3; ++r) AddWidget(*group, r, 0, "W", 5.0f, c.rows[r]);
        // This group has no dialog to show it, so switching it off and on carries the visible
        // state down to the widgets just added.
        group->SetVisible(false);
        group->SetVisible(true);
        // Measuring comes first, because ShareOutSpace starts from the row heights found here.
        group->Layout(outer, content, gcUIWidget::LAYOUT_REMEASURE);
        group->ShareOutSpace(mVector4(0.0f, 0.0f, 50.0f, 120.0f));
        for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(group->GetRowHeight(r), c.expected[r]) << r;
        EXPECT_FLOAT_EQ(group->GetContentSize().y, 120.0f);
        delete group;
    }

    // A clipping group keeps its minimum size whatever its children measure.
    auto* clip = Make<gcUIWidgetGroup>();
    clip->SetGroupFlags(gcUIWidgetGroup::UIGF_CLIPCHILDREN);
    clip->SetMinSize(mVector2(30.0f, 15.0f));
    clip->SetGridSize(1, 1);
    AddWidget(*clip, 0, 0, "Big", 200.0f, 100.0f);
    clip->SetVisible(false);
    clip->SetVisible(true);
    clip->Layout(outer, content, gcUIWidget::LAYOUT_REMEASURE);
    // The outer size is the minimum of 30 by 15, while the content size still reports the full 200
    // of the child.
    EXPECT_EQ(outer.x, 30.0f);
    EXPECT_EQ(outer.y, 15.0f);
    EXPECT_EQ(content.x, 200.0f);
    delete clip;
}

TEST_F(UIWidgets, GroupsPassStateCommandsAndDrawingOn) {
    Root().SetGridSize(1, 2);
    tSpriteWidget* a = AddWidget(Root(), 0, 0, "A");
    gcUIWidgetGroup* group = AddGroup(Root(), 0, 1, 1, 1);
    tSpriteWidget* b = AddWidget(*group, 0, 0, "B");
    tSpriteWidget* c = AddWidget(*group, 0, 0, "C");
    tSpriteWidget* d = AddWidget(*group, 0, 0, "D");
    // Needed before the checks: the in-tree bits of a widget depend on its parents being shown,
    // not just on its own flag.
    ShowRoot(*m_pDialog);
    for (gcUIWidget* w :
         {static_cast<gcUIWidget*>(a), static_cast<gcUIWidget*>(b), static_cast<gcUIWidget*>(d)})
        EXPECT_TRUE(w->HasFlags(gcUIWidget::UIWF_VISIBLEINTREE | gcUIWidget::UIWF_ENABLEDINTREE));
    EXPECT_EQ(group->GetVisibleChildren(), 3);
    group->SetVisible(false);
    // Hiding the group clears the in-tree bit of its children but not their own VISIBLE flag,
    // which is why showing it again brings them back without further calls.
    EXPECT_FALSE(b->HasFlags(gcUIWidget::UIWF_VISIBLEINTREE));
    EXPECT_FALSE(d->HasFlags(gcUIWidget::UIWF_VISIBLEINTREE));
    EXPECT_TRUE(b->HasFlags(gcUIWidget::UIWF_VISIBLE)) << "its own setting stays";
    group->SetVisible(true);
    EXPECT_TRUE(d->HasFlags(gcUIWidget::UIWF_VISIBLEINTREE));

    // A confirm reaches every child and then the group; the results add up.
    b->m_fConfirm = 1.0f;
    c->m_fConfirm = 2.0f;
    gcScriptFrame frame;
    // 1 from B and 2 from C; D and the group itself add nothing.
    EXPECT_EQ(group->OnConfirm(frame), 3.0f);

    // A cell of three draws them in ring order; stepping changes the order.
    tSpriteWidget::Log().clear();
    Root().Draw(nullptr, mVector4(0, 0, 640, 480), mVector4(0, 0, 640, 480), 1.0f, 1.0f, 0.0f, 0);
    std::vector<std::string> names;
    for (const auto& drawn : tSpriteWidget::Log()) names.push_back(drawn.name);
    // Cells are drawn in order, so A in the first cell comes before the group, and the group draws
    // its ring in the order of adding.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
    // Moves C one place forward, from B, C, D to C, B, D. The result is false when the widget
    // already stands at that end, and the ring then stays as it is.
    EXPECT_TRUE(c->StepInCell(true));
    EXPECT_FALSE(c->StepInCell(true)) << "already first";
    EXPECT_FALSE(d->StepInCell(false)) << "already last";
    EXPECT_EQ(group->GetFirstInCell(Cell{0, 0}), c);
    EXPECT_EQ(group->GetNextInCell(c), b);
    int row, column;
    d->GetCell(row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    Root().GetCell(row, column);
    // The root lies in no cell, which is reported as row -1.
    EXPECT_EQ(row, -1);
}

TEST_F(UIWidgets, EffectsEndWhereTheySay) {
    Root().SetGridSize(1, 1);
    tSpriteWidget* widget = AddWidget(Root(), 0, 0, "A");
    widget->SetEffect(gcUIWidget::EFFECT_POPOUT);
    // The count bounds the loop at 200 steps of 10 ticks, so an effect that never ends fails the
    // next check and does not hang the test.
    for (int i = 0; i < 200 && widget->IsEffectActive(); ++i) widget->RunEffect(cTime(10));
    EXPECT_FALSE(widget->IsEffectActive());
    // Popping out ends with the scale back at 1 and the opacity at 0, so the widget is gone from
    // view but has its normal size.
    EXPECT_EQ(widget->GetScale(), 1.0f);
    EXPECT_EQ(widget->GetOpacityByte(), 0);
    widget->SetEffect(gcUIWidget::EFFECT_SETTLE);
    EXPECT_EQ(widget->GetOpacityByte(), 0) << "settling does not restore the opacity";

    widget->SetEffect(gcUIWidget::EFFECT_FADEOUT);
    // Starting the fade sets full opacity at once, whatever was left by the effect before.
    EXPECT_EQ(widget->GetOpacityByte(), 255);
    for (int i = 0; i < 200 && widget->IsEffectActive(); ++i) widget->RunEffect(cTime(10));
    EXPECT_EQ(widget->GetOpacityByte(), 0);

    // A focus pulse runs only while the widget is highlighted in the focused dialog.
    widget->SetEffect(gcUIWidget::EFFECT_FOCUSPULSE);
    widget->RunEffect(cTime(100));
    EXPECT_EQ(widget->GetScale(), 1.0f) << "not highlighted";
}

TEST_F(UIWidgets, TheControlTableKeepsHandlesHonest) {
    Root().SetGridSize(1, 3);
    tSpriteWidget* a = AddWidget(Root(), 0, 0, "A");
    tSpriteWidget* b = AddWidget(Root(), 0, 1, "B");
    tSpriteWidget* c = AddWidget(Root(), 0, 2, "C");
    EXPECT_EQ(m_pDialog->GetNumControls(), 3);
    // These calls plant references to B in each place the dialog has to clean up: neighbor links
    // from two sides, the focus, and the mouse and pad pointers.
    a->SetNeighbor(gcUIWidget::NEIGHBOR_RIGHT, b->GetHandle());
    c->SetNeighbor(gcUIWidget::NEIGHBOR_LEFT, b->GetHandle());
    m_pDialog->SetFocus(b->GetHandle());
    m_pDialog->GetMousePointer().m_pCandidate = b;
    m_pDialog->GetPadPointer(2).m_pHovered = b;
    // Copied before the removal, as b must not be used after it.
    const uint32_t bHandle = b->GetHandle();
    m_pDialog->RemoveControl(bHandle);
    EXPECT_EQ(a->GetNeighbor(gcUIWidget::NEIGHBOR_RIGHT), 0u);
    EXPECT_EQ(c->GetNeighbor(gcUIWidget::NEIGHBOR_LEFT), 0u);
    EXPECT_EQ(m_pDialog->GetFocusHandle(), 0u);
    EXPECT_EQ(m_pDialog->GetMousePointer().m_pCandidate, nullptr);
    EXPECT_EQ(m_pDialog->GetPadPointer(2).m_pHovered, nullptr);
    EXPECT_EQ(Root().GetFirstInCell(Cell{0, 1}), nullptr);
    EXPECT_EQ(m_pDialog->Get(bHandle), nullptr);
    // Removal leaves a hole and moves nothing, since C's handle contains its slot number 2.
    EXPECT_EQ(m_pDialog->GetNumControls(), 3) << "C still holds the last slot";

    // The first free slot is reused, under a new serial: the old handle stays dead.
    auto* d = Make<tSpriteWidget>(&Root());
    EXPECT_NE(m_pDialog->AddControl(d), 0u);
    // Only the slot is compared. The serial above it differs, so a handle kept from B does not
    // find the new control.
    EXPECT_EQ(d->GetHandle() & 0xFFFF, bHandle & 0xFFFF);
    // Same slot with one serial bit flipped: a lookup must match the serial as well as the slot.
    EXPECT_EQ(m_pDialog->Get(bHandle ^ 0x20000), nullptr);
    // With no array and a size of 0 the call just counts, and it still returns the full number: A,
    // C and the new control.
    EXPECT_EQ(m_pDialog->GetControlsOfType(tSpriteWidget::Type(), nullptr, 0), 3);
    EXPECT_EQ(m_pDialog->FindControl(gcUIWidget::UIWF_VISIBLE), a);
    // A control that already has a handle is in a table, and adding it again would give it two
    // slots.
    EXPECT_ASSERTS(m_pDialog->AddControl(d), "!pControl->GetHandle( )");
    EXPECT_ASSERTS(m_pDialog->SetNumControls(-1), "nControls >= 0");
    EXPECT_ASSERTS(m_pDialog->GetControl(3), "( nControl >= 0 ) && ( nControl < m_nControls )");

    // Shrinking keeps the first entries and deletes the rest, out of their rings.
    m_pDialog->SetNumControls(1);
    // A in slot 0 stays. C is deleted and also unlinked from its cell, otherwise the grid would
    // point at freed memory.
    EXPECT_EQ(m_pDialog->GetControl(0), a);
    EXPECT_EQ(Root().GetFirstInCell(Cell{0, 2}), nullptr);

    gcUIDialog* empty = MakeDialog("Empty");
    auto* stray = Make<tSpriteWidget>();
    stray->SetHandle(0x10001);
    cLogCapture log;
    // This dialog has no table at all, so slot 1 cannot be replaced. The call returns false, and
    // the refused control still belongs to the caller, who deletes it below.
    EXPECT_FALSE(empty->ReplaceControl(stray));
    EXPECT_TRUE(log.Asserted("m_pControls != NULL"));
    EXPECT_TRUE(log.Contains("Invalid UI control index while replacing/copying."));
    delete stray;
    delete empty;
}

}  // namespace

namespace {

TEST_F(UIWidgets, DialogsArePlacedByAnchorInTheSurface) {
    const mVector4 surface(0.0f, 0.0f, 1280.0f, 720.0f);
    mVector4 box, content;
    m_pDialog->SetDialogFlags(gcUIDialog::DLGF_NOSAFEAREA);
    m_pDialog->Layout(nullptr, surface, 0, box, content);
    // The box is stored as x, y, width and height. A size of 640 by 480 is centred in 1280 by 720:
    // (1280 - 640) / 2 is 320 and (720 - 480) / 2 is 120.
    EXPECT_EQ(box.x, 320.0f);
    EXPECT_EQ(box.y, 120.0f);
    EXPECT_EQ(box.z, 640.0f);
    m_pDialog->SetDialogFlags(gcUIDialog::DLGF_NOSAFEAREA | gcUIDialog::DLGF_FULLSURFACE);
    m_pDialog->Layout(nullptr, surface, 0, box, content);
    EXPECT_EQ(box.x, 0.0f);
    EXPECT_EQ(box.z, 1280.0f);
    EXPECT_EQ(box.w, 720.0f);
    // Content larger than the size grows the box.
    m_pDialog->SetDialogFlags(gcUIDialog::DLGF_NOSAFEAREA);
    Root().SetGridSize(1, 1);
    AddWidget(Root(), 0, 0, "Wide", 900.0f, 100.0f);
    ShowRoot(*m_pDialog);
    m_pDialog->Layout(nullptr, surface, gcUIWidget::LAYOUT_REMEASURE, box, content);
    // The width grows from 640 to the 900 of the content. The height stays at 480, since the
    // content needs only 100.
    EXPECT_EQ(box.z, 900.0f);
    EXPECT_EQ(box.w, 480.0f);
    EXPECT_EQ(content.z, 900.0f);
    // A frame is the box around the content, whatever the safe area.
    m_pDialog->SetDialogFlags(gcUIDialog::DLGF_FRAME);
    m_pDialog->SyncFrameSprites();
    m_pDialog->Layout(nullptr, surface, gcUIWidget::LAYOUT_REMEASURE, box, content);
    EXPECT_EQ(box.z, 900.0f) << "no frame sprites: no border";
    EXPECT_EQ(box.w, 100.0f);
    // With a frame the dialog's own size no longer counts: the box is 900 by 100, centred at (1280
    // - 900) / 2 = 190 and (720 - 100) / 2 = 310.
    EXPECT_EQ(box.x, 190.0f);
    EXPECT_EQ(box.y, 310.0f);
}

}  // namespace
