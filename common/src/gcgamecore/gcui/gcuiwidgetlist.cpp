/*
 * Shows a window onto a subscriber's items through the cells of a widget group. Each Update hands
 * the cells the item index they stand for, counted from the subscriber's first visible item.
 * InputUpdate feeds the focused cell, then turns pointer, paging keys and directions into calls of
 * Select, which moves the subscriber's selection, sets the focus cell to match and sends a message
 * if the selected item has changed. The subscriber belongs to the list.
 */
#include "gcgamecore/gcui/gcuiwidgetlist.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cwriteblock.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"

cCLASS_TYPE(gcUIWidgetList, "UI Widget List", 134, gcUIWidgetGroup);

namespace {

constexpr int PAD_SELECT_BUTTON = 14;

// A repeat counts like a first press, so a key that is held down goes on paging.
bool KeyDown(int key) {
    const eInputButton& button = eInputKeyboard::GetKey(key);
    return button.IsPressed() || button.IsRepeat();
}

// Items are compared as words: a float's bits say which item it is.
bool SameItem(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace

gcUIWidgetList::gcUIWidgetList(cBase* owner) : gcUIWidgetGroup(owner) {}

gcUIWidgetList::~gcUIWidgetList() { SetSubscriber(nullptr); }

// Takes ownership: the previous subscriber is unsubscribed and deleted. The same pointer must
// return early, or the list would delete the object it is about to keep.
void gcUIWidgetList::SetSubscriber(cListSubscriber* subscriber) {
    if (m_pSubscriber == subscriber) return;
    if (m_pSubscriber) {
        m_pSubscriber->Unsubscribe();
        delete m_pSubscriber;
    }
    m_pSubscriber = subscriber;
    // A subscriber without a window size gets one item per cell, so a grid of 5 x 2 shows 10. The
    // grid therefore has to be sized first, as it is in Read.
    if (subscriber && subscriber->GetNumVisible() == 0)
        subscriber->SetNumVisible(GetNumRows() * GetNumCols());
}

#if !defined(KG_FINAL)
void gcUIWidgetList::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    gcUIWidgetGroup::Write(file);
    block.WriteU32(m_nListFlags & ~UILF_RUNTIME);
    block.WriteObjectRef(m_pSubscriber);
    block.End();
}
#endif

bool gcUIWidgetList::Read(cFile& file, cMemPool* pool) {
    SetSubscriber(nullptr);
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && gcUIWidgetGroup::Read(file, pool);
    ok = ok && ReadFields(block, pool);
    if (!ok) cRecordReadFailed(block, Type(), VERSION);
    block.End();
    if (!ok) return false;
    // This depends on the cells the group has just read. An empty cell or an absent subscriber
    // brings a warning, not a failure, and FillCells then does nothing.
    UpdateFullCells();
    if (!(m_nListFlags & UILF_FULLCELLS))
        cLogWarning("WidgetList [%s] does not have a proper UI control in each cell of the group.",
                    GetName());
    if (!m_pSubscriber) cLogWarning("WidgetList [%s] does not have a list subscriber.", GetName());
    return true;
}

bool gcUIWidgetList::ReadFields(cReadBlock& block, cMemPool* pool) {
    if (GetNumRows() > MAX_GRID || GetNumCols() > MAX_GRID) {
        cLogError("WidgetList [%s]: grid of [%d] x [%d] cells is too large for a list.", GetName(),
                  GetNumRows(), GetNumCols());
        block.FailBlock();
        return false;
    }
    m_nListFlags = block.ReadU32() & ~UILF_RUNTIME;
    cListSubscriber* subscriber = nullptr;
    if (!block.ReadObject(pool, this, subscriber) || block.HasFailed()) {
        delete subscriber;
        return false;
    }
    SetSubscriber(subscriber);
    return true;
}

bool gcUIWidgetList::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                             uint32_t options) {
    const bool result = gcUIWidgetGroup::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit(mark, this, visitor, userValue, options).Child(m_pSubscriber);
    return result;
}

void gcUIWidgetList::CopyFrom(const cBase* source) {
    const auto* list = DynamicCast<gcUIWidgetList>(source);
    if (!list || list == this) return;
    gcUIWidgetGroup::CopyFrom(source);
    SetSubscriber(nullptr);
    // The clone is stored directly, so it is not given a window size from the grid as
    // SetSubscriber would do.
    if (list->m_pSubscriber)
        m_pSubscriber =
            static_cast<cListSubscriber*>(list->m_pSubscriber->Clone(cMemPool::GetPool(this), this));
    m_fSelectedItem = list->m_fSelectedItem;
    m_FocusCell = list->m_FocusCell;
    m_nListFlags = list->m_nListFlags;
}

// -- Cells --

void gcUIWidgetList::UpdateFullCells() {
    // One widget is enough for a cell to count as filled. A grid without cells counts as full, as
    // none is found empty.
    bool full = true;
    for (int r = 0; r < GetNumRows() && full; ++r)
        for (int c = 0; c < GetNumCols() && full; ++c) full = GetFirstInCell(Cell{r, c}) != nullptr;
    m_nListFlags = full ? (m_nListFlags | UILF_FULLCELLS) : (m_nListFlags & ~UILF_FULLCELLS);
}

// The next widget is looked up before fn runs, because fn may take its own widget out of the cell.
// A cell outside the grid is passed over without a call.
template <class Fn>
void gcUIWidgetList::ForEachInCell(const Cell& cell, Fn fn) const {
    if (!cell.IsValid(GetNumRows(), GetNumCols())) return;
    for (gcUIWidget* widget = GetFirstInCell(cell); widget;) {
        gcUIWidget* next = GetNextInCell(widget);
        fn(widget);
        widget = next;
    }
}

void gcUIWidgetList::FocusCellWidgets(bool on) {
    ForEachInCell(m_FocusCell, [on](gcUIWidget* widget) { widget->SetFocused(on, false); });
}

// A horizontal list fills row by row, the other kind column by column. With 2 rows and 3 columns,
// position 4 is row 1, column 1 when horizontal, and row 0, column 2 otherwise; PositionOfCell
// turns both back into 4.
gcUIWidgetGroup::Cell gcUIWidgetList::CellOfPosition(int position) const {
    const int rows = GetNumRows(), columns = GetNumCols();
    if (rows <= 0 || columns <= 0) return Cell{};
    Cell cell;
    if (m_nListFlags & UILF_HORIZONTAL) {
        cell.nRow = position / columns;
        cell.nColumn = position % columns;
    } else {
        cell.nRow = position % rows;
        cell.nColumn = position / rows;
    }
    // Positions outside the window are clamped, so a selection that is not in view still yields a
    // cell of the grid.
    cell.nRow = cell.nRow < 0 ? 0 : (cell.nRow >= rows ? rows - 1 : cell.nRow);
    cell.nColumn = cell.nColumn < 0 ? 0 : (cell.nColumn >= columns ? columns - 1 : cell.nColumn);
    return cell;
}

int gcUIWidgetList::PositionOfCell(const Cell& cell) const {
    return (m_nListFlags & UILF_HORIZONTAL) ? cell.nRow * GetNumCols() + cell.nColumn
                                            : cell.nRow + cell.nColumn * GetNumRows();
}

void gcUIWidgetList::SetFocusCell(const Cell& cell) {
    const bool valid = cell.IsValid(GetNumRows(), GetNumCols());
    cASSERTEXPR(valid, "focusCell.IsValid( GetNumRows( ), GetNumCols( ) )", nullptr);
    if (!valid || (cell.nRow == m_FocusCell.nRow && cell.nColumn == m_FocusCell.nColumn)) return;
    const bool hadCell = m_FocusCell.IsValid(GetNumRows(), GetNumCols());
    gcUIWidget* old = hadCell ? GetFirstInCell(m_FocusCell) : nullptr;
    // FocusCellWidgets works on m_FocusCell, so the old cell must lose its focus before the member
    // changes. The dialog is told separately, once both cells are done.
    FocusCellWidgets(false);
    m_FocusCell = cell;
    FocusCellWidgets(true);
    gcUIWidget* focused = GetFirstInCell(m_FocusCell);
    if (focused != old && GetDialog()) GetDialog()->FocusChanged(focused, old);
}

// -- Selection --

bool gcUIWidgetList::Select(int index, bool notify) {
    if (!m_pSubscriber) return false;
    const int count = m_pSubscriber->GetNumItems();
    // Wrapping goes to the far end and does not carry a remainder: with 5 items, -1 gives 4, and
    // both 5 and 8 give 0.
    if (m_nListFlags & UILF_WRAP) {
        if (index < 0)
            index = count - 1;
        else if (index >= count)
            index = 0;
    }
    // The subscriber has the last word on the index, so it is read back. The first visible item is
    // also asked for after this call, to include any scrolling it caused.
    m_pSubscriber->SetSelected(index);
    const int selected = m_pSubscriber->GetSelected();
    if (selected < 0)
        FocusCellWidgets(false);
    else
        SetFocusCell(CellOfPosition(selected - m_pSubscriber->GetFirstVisible()));
    const float item = m_pSubscriber->GetItem(selected);
    if (SameItem(item, m_fSelectedItem)) return false;
    // The item is stored before the message goes out, so a handler that selects it again finds no
    // change and sends no second message.
    m_fSelectedItem = item;
    if (notify) {
        gcEventParams params;
        MakeParams(params);
        gcScriptFrame frame{float(selected)};
        HandleMessage(MSG_SELECTIONCHANGED, params, frame);
    }
    return true;
}

// Moves within the list, or hands the direction to the dialog when it leads across the edge of the
// grid. The range test also protects the index into the step table.
void gcUIWidgetList::MoveSelection(int direction) {
    if (!m_pSubscriber || direction < NEIGHBOR_LEFT || direction > NEIGHBOR_DOWN) return;
    const int rows = GetNumRows(), columns = GetNumCols();
    const bool horizontal = (m_nListFlags & UILF_HORIZONTAL) != 0;
    const Cell& at = m_FocusCell;
    // Only the axis across the filling order can leave the list. Along the filling order a step
    // goes to the next item, even past the last cell.
    const bool leaves = horizontal ? (direction == NEIGHBOR_UP && at.nRow <= 0) ||
                                         (direction == NEIGHBOR_DOWN && at.nRow >= rows - 1)
                                   : (direction == NEIGHBOR_LEFT && at.nColumn <= 0) ||
                                         (direction == NEIGHBOR_RIGHT && at.nColumn >= columns - 1);
    if (leaves) {
        if (GetDialog()) GetDialog()->MoveFocus(direction, this);
        return;
    }
    // With 4 rows filled by columns, right adds 4 and down adds 1; with 3 columns filled by rows,
    // down adds 3 and right adds 1.
    const int steps[2][4] = {{-rows, rows, -1, 1}, {-1, 1, -columns, columns}};
    Select(m_pSubscriber->GetSelected() + steps[horizontal ? 1 : 0][direction], true);
}

float gcUIWidgetList::SelectedParam() const {
    return m_pSubscriber ? float(m_pSubscriber->GetSelected()) : 0.0f;
}

// -- Frames --

void gcUIWidgetList::FillCells() {
    if (!(m_nListFlags & UILF_FULLCELLS) || !m_pSubscriber) return;
    const int cells = GetNumRows() * GetNumCols();
    const int first = m_pSubscriber->GetFirstVisible(), count = m_pSubscriber->GetNumItems();
    for (int position = 0; position < cells; ++position) {
        const int index = first + position;
        // Cells past the last item get -1: with 10 items, 5 cells and first visible 8, the cells
        // receive 8, 9, -1, -1 and -1.
        gcScriptFrame frame(index >= 0 && index < count ? float(index) : -1.0f);
        ForEachInCell(CellOfPosition(position),
                      [&frame](gcUIWidget* widget) { widget->Update(cTime(), frame); });
    }
}

void gcUIWidgetList::Update(cTime elapsed, gcScriptFrame& frame) {
    FillCells();
    // The group's own Update is bypassed, since it would update the cells a second time with the
    // list's frame in place of their item index.
    gcUIWidget::Update(elapsed, frame);
    RunEffects(elapsed);
    FocusCellWidgets(true);
}

void gcUIWidgetList::InputUpdate(cTime elapsed, gcScriptFrame& frame) {
    gcUIWidget::InputUpdate(elapsed, frame);
    // Selecting the current index again picks up changes made in the subscriber: if another item
    // now stands there, the focus cell and the selection message follow.
    if (m_pSubscriber) Select(m_pSubscriber->GetSelected(), true);
    gcScriptFrame cellFrame(SelectedParam());
    ForEachInCell(m_FocusCell, [&](gcUIWidget* widget) { widget->InputUpdate(elapsed, cellFrame); });
    PointerSelection();
    // The pointer works without focus; keys and directions need it.
    if (!HasFlags(UIWF_FOCUSED)) return;
    PagingKeys();
    DirectionInput();
}

void gcUIWidgetList::PointerSelection() {
    gcUIDialog* dialog = GetDialog();
    if (HasFlags(UIWF_NOPOINTER) || !dialog || !dialog->PointerEnabled() || !m_pSubscriber ||
        !HasFlags(UIWF_POINTEROVER))
        return;
    if (gcUI::IsMouseInWindow()) PointerSelect(-1, true);
    const int user = dialog->GetUser();
    // A dialog with a valid user listens to that user's pad alone, otherwise to each pad that has
    // a pointer. The mouse is handled before either.
    if (user >= 0 && user < gcUI::MAX_PADS) {
        PointerSelect(user, false);
        return;
    }
    for (int pad = 0; pad < gcUI::MAX_PADS; ++pad)
        if (gcUI::HasPadPointer(pad)) PointerSelect(pad, false);
}

// Expects a dialog and a subscriber, which PointerSelection has checked. For the mouse the pointer
// number is not used.
void gcUIWidgetList::PointerSelect(int pointer, bool mouse) {
    gcUIDialog* dialog = GetDialog();
    gcUIWidget* hovered =
        mouse ? dialog->GetMousePointer().m_pHovered : dialog->GetPadPointer(pointer).m_pHovered;
    if (!hovered) return;
    const bool pressed = mouse ? eInputMouse::GetButton(MOUSE_LEFT).IsPressed()
                               : eInputJoystick::GetButton(pointer, PAD_SELECT_BUTTON).IsPressed();
    if (pressed) {
        // The widget of the list's own cell that holds the pointed one.
        gcUIWidget* target = hovered;
        while (target && target->GetGroup() != this) target = target->GetGroup();
        Cell cell;
        // Position in the grid plus first visible item gives the index: with 4 rows filled by
        // columns and first visible 10, cell (1, 1) is position 5 and item 15.
        if (target && FindCell(target, cell.nRow, cell.nColumn))
            Select(m_pSubscriber->GetFirstVisible() + PositionOfCell(cell), true);
    }
    if (!mouse || (m_nListFlags & UILF_NOMOUSEWHEEL)) return;
    // The centre value means no movement. Either way the item just outside the window is selected:
    // with first visible 10 and 8 items shown, that is 9 or 18.
    const uint8_t wheel = eInputMouse::GetButton(MOUSE_WHEEL).GetRaw();
    if (wheel > eInputButton::RAW_CENTRE)
        Select(m_pSubscriber->GetFirstVisible() - 1, true);
    else if (wheel < eInputButton::RAW_CENTRE)
        Select(m_pSubscriber->GetFirstVisible() + m_pSubscriber->GetNumVisible(), true);
}

void gcUIWidgetList::PagingKeys() {
    if (!eInputKeyboard::IsAvailable() || !(m_nListFlags & UILF_NAVIGATION) ||
        (m_nListFlags & UILF_NOPAGINGKEYS) || !m_pSubscriber)
        return;
    // One key acts per call, in the order tested. In a wrapping list a page beyond either end
    // lands on the opposite end.
    const int selected = m_pSubscriber->GetSelected();
    if (KeyDown(KEY_PAGEUP))
        Select(selected - PAGE_ITEMS, true);
    else if (KeyDown(KEY_PAGEDOWN))
        Select(selected + PAGE_ITEMS, true);
    else if (KeyDown(KEY_HOME))
        Select(0, true);
    else if (KeyDown(KEY_END))
        Select(m_pSubscriber->GetNumItems() - 1, true);
}

void gcUIWidgetList::DirectionInput() {
    if (!(m_nListFlags & UILF_NAVIGATION) || !m_pSubscriber) return;
    // SetFocused sets this flag, so the direction that brought the focus here does not also move
    // the selection.
    if (m_nListFlags & UILF_SKIPDIRECTION) {
        m_nListFlags &= ~UILF_SKIPDIRECTION;
        return;
    }
    const int direction = GetDialog() ? GetDialog()->GetDirection() : -1;
    if (direction >= 0) MoveSelection(direction);
}

// -- Commands and state --

void gcUIWidgetList::CellCommand(float (gcUIWidget::*command)(gcScriptFrame&)) {
    // Sends a command to the focused cell alone, with the selected index as its frame. The results
    // are dropped, so unlike a plain group the list returns just its own.
    gcScriptFrame cellFrame(SelectedParam());
    ForEachInCell(m_FocusCell, [&](gcUIWidget* widget) { (widget->*command)(cellFrame); });
}

float gcUIWidgetList::OnConfirm(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnConfirm);
    return gcUIWidget::OnConfirm(f);
}
float gcUIWidgetList::OnBack(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnBack);
    return gcUIWidget::OnBack(f);
}
float gcUIWidgetList::OnAButton(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnAButton);
    return gcUIWidget::OnAButton(f);
}
float gcUIWidgetList::OnBButton(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnBButton);
    return gcUIWidget::OnBButton(f);
}
float gcUIWidgetList::OnXButton(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnXButton);
    return gcUIWidget::OnXButton(f);
}
float gcUIWidgetList::OnYButton(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnYButton);
    return gcUIWidget::OnYButton(f);
}
float gcUIWidgetList::OnLeftBumper(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnLeftBumper);
    return gcUIWidget::OnLeftBumper(f);
}
float gcUIWidgetList::OnRightBumper(gcScriptFrame& f) {
    CellCommand(&gcUIWidget::OnRightBumper);
    return gcUIWidget::OnRightBumper(f);
}

bool gcUIWidgetList::SetFocused(bool on, bool notify) {
    // The base version is called past the group's, which would focus the widgets of all cells and
    // not just the focus cell.
    const bool changed = gcUIWidget::SetFocused(on, notify);
    FocusCellWidgets(on);
    SetKeepDirections(on);
    m_nListFlags |= UILF_SKIPDIRECTION;
    return changed;
}

bool gcUIWidgetList::UpdateVisible(bool notify) {
    const gcUIWidgetGroup* group = GetGroup();
    // Worked out here from the two flags, because UIWF_VISIBLEINTREE is not brought up to date
    // until the group's call below.
    const bool visible = HasFlags(UIWF_VISIBLE) && (!group || group->HasFlags(UIWF_VISIBLEINTREE));
    if (m_pSubscriber) {
        if (visible)
            m_pSubscriber->Subscribe();
        else
            m_pSubscriber->Unsubscribe();
    }
    FocusCellWidgets(false);
    if (!gcUIWidgetGroup::UpdateVisible(notify)) return false;
    if (HasFlags(UIWF_VISIBLEINTREE) && m_pSubscriber) {
        // The items may have moved while the list was hidden, so the remembered item is looked up
        // and selected at its present index. If it is gone, the selection is left alone.
        const int index = m_pSubscriber->GetListIndex(m_fSelectedItem);
        if (index >= 0) Select(index, true);
    }
    return true;
}

// For input the answer is false whatever the cells hold, so a parent group does not skip the
// InputUpdate that drives the selection.
bool gcUIWidgetList::HasNoHandler(bool which) { return which && gcUIWidgetGroup::HasNoHandler(true); }
