// Widget lists: keys, paging, the wheel and pointer presses move the selection and the window,
// the cells are told their item index each frame, commands reach the focus cell, and hiding and
// showing finds the remembered item again.
#include <gtest/gtest.h>

#include "support/testasserts.h"
#include "uilisttestkit.h"

namespace {

using Cell = gcUIWidgetGroup::Cell;

// Fixture for tests that drive a list through an open dialog. UIListTest supplies the dialog, the
// list, its cells and the widget above it; this class adds opening, item sources and a read-only
// view of the subscriber, so the selection changes only through the list or its input.
class UIList : public UIListTest {
protected:
    // Opens the dialog with the list focused and lets the focus frame pass.
    void Open() {
        // A failed ASSERT returns from Open alone, so the calling test still runs on; its later
        // expectations then fail as well.
        ASSERT_EQ(m_ui->OpenDialog(m_pDialog), m_pDialog);
        ASSERT_EQ(Focused(), m_pList);
        Step();
    }
    // The subscriber stands for a source of n rows. That number is not the list's item count at
    // every moment: a hidden list reports 0 items while m_nSource keeps its value.
    tListSubscriber* Items(int n) {
        auto* s = Make<tListSubscriber>();
        s->m_nSource = n;
        return s;
    }
    const cListSubscriber& View() const { return *m_pList->GetSubscriber(); }
};

// One key press: the grid, the flags and the selection before it, then the selection, window and
// focus cell after it. In single-row and single-column grids the focus cell is wantSelected -
// wantFirst along the list, so 11 with a window from 7 is row 4.
struct tMoveCase {
    const char* name;
    int rows, columns;
    uint32_t flags;
    int items, selected;
    BYTE key;
    int wantSelected, wantFirst;
    Cell wantCell;
    bool leaves;
    // Used as a yes or no. The test compares the whole recorded string, so a second selection
    // message would fail the row too.
    int messages;
};

constexpr uint32_t NAV = gcUIWidgetList::UILF_NAVIGATION;
constexpr uint32_t WRAP = gcUIWidgetList::UILF_WRAP;
constexpr uint32_t HORIZONTAL = gcUIWidgetList::UILF_HORIZONTAL;
constexpr uint32_t NOPAGING = gcUIWidgetList::UILF_NOPAGINGKEYS;

// The paging rows with five items show the order of the rules: page down from 2 runs past the last
// index, 4. Without wrap it stops at 4, with wrap it goes to 0 and never lands on 4. In the 3 by 2
// grid a step right adds the three rows of a column, 1 + 3 = 4, which is row 1 of column 1.
const tMoveCase MOVES[] = {
    {"down scrolls the window", 5, 1, NAV, 12, 4, DIK_DOWN, 5, 1, {4, 0}, false, 1},
    {"up from 0 wraps to the last", 5, 1, NAV | WRAP, 12, 0, DIK_UP, 11, 7, {4, 0}, false, 1},
    {"up from 0 stays without wrap", 5, 1, NAV, 12, 0, DIK_UP, 0, 0, {0, 0}, false, 0},
    {"horizontal up leaves", 1, 4, NAV | HORIZONTAL, 12, 1, DIK_UP, 1, 0, {0, 1}, true, 0},
    {"horizontal down leaves", 1, 4, NAV | HORIZONTAL, 12, 1, DIK_DOWN, 1, 0, {0, 1}, true, 0},
    {"horizontal left moves by one", 1, 4, NAV | HORIZONTAL, 12, 1, DIK_LEFT, 0, 0, {0, 0}, false, 1},
    {"horizontal right moves by one", 1, 4, NAV | HORIZONTAL, 12, 1, DIK_RIGHT, 2, 0, {0, 2}, false, 1},
    {"vertical right moves by a column", 3, 2, NAV, 12, 1, DIK_RIGHT, 4, 0, {1, 1}, false, 1},
    {"page down clamps", 5, 1, NAV, 5, 2, DIK_NEXT, 4, 0, {4, 0}, false, 1},
    {"page down wraps before the clamp", 5, 1, NAV | WRAP, 5, 2, DIK_NEXT, 0, 0, {0, 0}, false, 1},
    {"page up", 5, 1, NAV, 12, 8, DIK_PRIOR, 2, 2, {0, 0}, false, 1},
    {"home", 5, 1, NAV, 12, 8, DIK_HOME, 0, 0, {0, 0}, false, 1},
    {"end", 5, 1, NAV, 12, 2, DIK_END, 11, 7, {4, 0}, false, 1},
    {"no paging keys", 5, 1, NAV | NOPAGING, 5, 2, DIK_NEXT, 2, 0, {2, 0}, false, 0},
    {"no navigation", 5, 1, 0, 12, 4, DIK_DOWN, 4, 0, {4, 0}, false, 0},
};

TEST_F(UIList, KeysMoveTheSelectionAndTheWindow) {
    for (const tMoveCase& c : MOVES) {
        SCOPED_TRACE(c.name);
        ListDialog(c.rows, c.columns, c.flags, Items(c.items));
        OnWidget(m_pList, MSG_SELECTION, 'S');
        Open();
        m_pList->Select(c.selected, false);
        // The result is dropped on purpose: it takes away what opening and the first Select
        // recorded, so the later Runs holds only what the key caused.
        Runs();
        Press(c.key);
        EXPECT_EQ(View().GetSelected(), c.wantSelected);
        EXPECT_EQ(View().GetFirstVisible(), c.wantFirst);
        EXPECT_EQ(m_pList->GetFocusCell().nRow, c.wantCell.nRow);
        EXPECT_EQ(m_pList->GetFocusCell().nColumn, c.wantCell.nColumn);
        // The cast gives both arms of the conditional one pointer type, the widget base.
        EXPECT_EQ(Focused(), c.leaves ? static_cast<gcUIWidget*>(m_pAbove) : m_pList);
        const std::string runs = Runs();
        EXPECT_EQ(runs, c.messages ? "S" + std::to_string(c.wantSelected) + " " : "") << "message 29";
        // This holds for the rows that leave as well: the list's cell keeps its focused flag while
        // the dialog's focus is already on the widget above.
        EXPECT_TRUE(CellWidget(c.wantCell.nRow, c.wantCell.nColumn)->HasFlags(gcUIWidget::UIWF_FOCUSED));
        m_ui->CloseAllDialogs();
    }
}

// A vertical list fills column by column, so position 4 in 3 rows is column 4 / 3 = 1, row 4 % 3 =
// 1. A horizontal one fills row by row, so in 2 columns the same position is row 2, column 0.
TEST_F(UIList, WindowPositionsFollowTheItemOrder) {
    ListDialog(3, 2, 0, nullptr);
    const Cell vertical = m_pList->CellOfPosition(4);
    EXPECT_EQ(vertical.nRow, 1);
    EXPECT_EQ(vertical.nColumn, 1);
    EXPECT_EQ(m_pList->PositionOfCell(Cell{2, 0}), 2);
    m_pList->SetListFlags(HORIZONTAL);
    const Cell horizontal = m_pList->CellOfPosition(4);
    EXPECT_EQ(horizontal.nRow, 2);
    EXPECT_EQ(horizontal.nColumn, 0);
    EXPECT_EQ(m_pList->CellOfPosition(99).nRow, 2) << "clamped to the grid";
}

TEST_F(UIList, CellsAreToldTheirItemAndCellsPastTheEndMinusOne) {
    ListDialog(5, 1, NAV, Items(3));
    Open();
    // Two frames, because the index has to be told again on the second one and not just when the
    // list opens.
    for (int frame = 0; frame < 2; ++frame) {
        Step();
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(CellWidget(row, 0)->m_fShown, row < 3 ? float(row) : -1.0f) << row;
    }
    EXPECT_EQ(CellWidget(0, 0)->GetNumericParam(0), 0.0f);
    EXPECT_EQ(CellWidget(0, 0)->m_fInput, 0.0f) << "the focus cell's input gets the selected index";
}

// The press that brings the focus must not also count as a step in the list. The key is therefore
// held over the frame in which the focus arrives and one more, then released; only a new press
// goes from 0 to 1.
TEST_F(UIList, FocusMovedIntoTheListDoesNotMoveItsSelection) {
    ListDialog(5, 1, NAV, Items(12));
    m_pDialog->SetInitialFocusHandle(m_pAbove->GetHandle());
    ASSERT_EQ(m_ui->OpenDialog(m_pDialog), m_pDialog);
    ASSERT_EQ(Focused(), m_pAbove);
    PlatSetKeyState(DIK_DOWN, true);
    Step();
    EXPECT_EQ(Focused(), m_pList);
    Step();
    PlatSetKeyState(DIK_DOWN, false);
    Step();
    EXPECT_EQ(View().GetSelected(), 0);
    Press(DIK_DOWN);
    EXPECT_EQ(View().GetSelected(), 1) << "the next direction moves it";
}

TEST_F(UIList, HidingAndShowingReselectsTheRememberedItemWhereItMoved) {
    // A source whose rows shift: the list finds its item, not its row.
    class tShifted : public tListSubscriber {
    public:
        // The two overrides are inverses for any shift. Unshifted, row 3 holds item 4; with a
        // shift of 2, item 4 is found at 4 - 1 + 2 = 5, and row 5 gives back 5 + 1 - 2 = 4.
        int GetListIndex(float item) const override { return int(item) - 1 + m_nShift; }
        float GetItem(int row) const override { return float(row + 1 - m_nShift); }
        int m_nShift = 0;
    };
    auto* s = new tShifted;
    s->m_nSource = 12;
    ListDialog(5, 1, NAV, s);
    Open();
    m_pList->Select(3, false);
    ASSERT_EQ(m_pList->GetSelectedItem(), 4.0f);
    m_pList->SetVisible(false);
    EXPECT_FALSE(s->IsSubscribed());
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_FALSE(CellWidget(3, 0)->HasFlags(gcUIWidget::UIWF_FOCUSED));
    // The rows shift while the list is unsubscribed, so the new row can come only from looking up
    // the remembered item when the list is shown.
    s->m_nShift = 2;
    m_pList->SetVisible(true);
    EXPECT_TRUE(s->IsSubscribed());
    EXPECT_EQ(s->GetSelected(), 5);
    EXPECT_EQ(m_pList->GetSelectedItem(), 4.0f);
}

// With the wheel on, the window starts at 0 and the backward notch selects 0 + 5 = 5, moving the
// window to 1. The press on row 2 then selects 1 + 2 = 3, and the forward notch selects 1 - 1 = 0.
// With the wheel off the window stays at 0, so the press gives 2.
TEST_F(UIList, TheWheelScrollsByOneItemAndAPressSelectsTheCell) {
    for (bool noWheel : {false, true}) {
        SCOPED_TRACE(noWheel);
        ListDialog(5, 1, NAV | (noWheel ? gcUIWidgetList::UILF_NOMOUSEWHEEL : 0), Items(12));
        Open();
        m_pList->Select(4, false);
        // Puts the pointer on a cell without any mouse position: the dialog's pointer names the
        // cell as its candidate and the list is flagged as being under the pointer.
        const auto hover = [&](gcUIWidget* widget) {
            m_pDialog->GetMousePointer().m_pCandidate = widget;
            m_pList->SetFlag(gcUIWidget::UIWF_POINTEROVER, true);
        };
        DIMOUSESTATE2 mouse{};
        mouse.lZ = -120;
        hover(CellWidget(2, 0));
        PlatSetMouseState(mouse);
        Step();
        EXPECT_EQ(View().GetSelected(), noWheel ? 4 : 5) << "backward: first visible + visible rows";
        EXPECT_EQ(View().GetFirstVisible(), noWheel ? 0 : 1);
        // The wheel is zeroed before the button goes down, and the button is released before the
        // next notch, so each step carries one kind of input.
        mouse.lZ = 0;
        mouse.rgbButtons[0] = 0x80;
        hover(CellWidget(2, 0));
        PlatSetMouseState(mouse);
        Step();
        EXPECT_EQ(View().GetSelected(), noWheel ? 2 : 3) << "the pressed cell's item";
        mouse.rgbButtons[0] = 0;
        mouse.lZ = 120;
        hover(CellWidget(2, 0));
        PlatSetMouseState(mouse);
        Step();
        EXPECT_EQ(View().GetFirstVisible(), noWheel ? 0 : 0);
        EXPECT_EQ(View().GetSelected(), noWheel ? 2 : 0) << "forward: first visible - 1";
        m_ui->CloseAllDialogs();
    }
}

// The cell receives the selected index, 3, with the command, while the list's own handler for
// message 20 is run with 0.
TEST_F(UIList, ACommandReachesTheFocusCellThenTheList) {
    ListDialog(5, 1, NAV, Items(12));
    OnWidget(m_pList, 20, 'L');
    Open();
    m_pList->Select(3, false);
    Press(DIK_RETURN);
    EXPECT_EQ(tListCell::s_Order(), std::vector<std::string>{"C30"});
    EXPECT_EQ(CellWidget(3, 0)->m_fCommand, 3.0f);
    EXPECT_EQ(Runs(), "L0 ");
}

TEST_F(UIList, WithoutASubscriberNothingIsSelectedOrFilled) {
    ListDialog(5, 1, NAV, nullptr);
    EXPECT_FALSE(m_pList->Select(2, true));
    Open();
    Press(DIK_DOWN);
    // A cell that was told it lies past the end would show -1, so -2 proves that no fill took
    // place at all.
    EXPECT_EQ(CellWidget(0, 0)->m_fShown, -2.0f) << "no fill";
    EXPECT_EQ(m_pList->GetFocusCell().nRow, -1);
}

// Index 0 does not exist in an empty list, so the selection reads -1. Each cell is checked, since
// the first one would be the likely cell to light up by mistake.
TEST_F(UIList, SelectingInAnEmptyListFocusesNoCell) {
    ListDialog(5, 1, NAV, Items(0));
    Open();
    m_pList->Select(0, true);
    EXPECT_EQ(View().GetSelected(), -1);
    for (tListCell* cell : m_cells) EXPECT_FALSE(cell->HasFlags(gcUIWidget::UIWF_FOCUSED));
}

// Five rows run from 0 to 4, so row 5 is the first bad one. The refused cell must not be stored:
// the focus cell still reads -1, meaning none.
TEST_F(UIList, ABadFocusCellAsserts) {
    ListDialog(5, 1, NAV, Items(3));
    EXPECT_ASSERTS(m_pList->SetFocusCell(Cell{5, 0}), "focusCell.IsValid( GetNumRows( ), GetNumCols( ) )");
    EXPECT_EQ(m_pList->GetFocusCell().nRow, -1);
}

}  // namespace
