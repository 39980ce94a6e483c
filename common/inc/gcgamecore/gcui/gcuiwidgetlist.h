#pragma once
// A widget group that shows a list kept elsewhere through a window of cells: each cell holds the
// template widgets of one visible row, and the list's subscriber keeps the view (item count,
// selection, first visible row). Input moves the selection, one cell stays focused for the
// selected item, and every frame each cell's widgets are told which item they show (the script
// frame's first parameter, -1 past the end).
//
// Type "gcUIWidgetList", "UI Widget List", id 134, parent gcUIWidgetGroup, made by id. Its record
// is a version-3 block (3 only): the group record, the list flags (32-bit) and the subscriber as
// an owned object.

#include <cstdint>

#include "gcgamecore/gcui/gcuiwidgetgroup.h"

class cListSubscriber;

class gcUIWidgetList : public gcUIWidgetGroup {
public:
    static constexpr uint32_t VERSION = 3;
    // The focus cell is two 16-bit numbers: larger grids are refused at read.
    static constexpr int MAX_GRID = 0x7FFF;
    // The system message of a changed selection.
    static constexpr int MSG_SELECTIONCHANGED = 29;
    // Items the paging keys move by.
    static constexpr int PAGE_ITEMS = 6;

    // List flags.
    static constexpr uint32_t UILF_NAVIGATION = 0x1;
    static constexpr uint32_t UILF_HORIZONTAL = 0x2;
    static constexpr uint32_t UILF_WRAP = 0x4;
    static constexpr uint32_t UILF_NOPAGINGKEYS = 0x8;
    static constexpr uint32_t UILF_NOMOUSEWHEEL = 0x10;
    static constexpr uint32_t UILF_SKIPDIRECTION = 0x40000000;
    static constexpr uint32_t UILF_FULLCELLS = 0x80000000;
    static constexpr uint32_t UILF_RUNTIME = UILF_SKIPDIRECTION | UILF_FULLCELLS;

    static cType* Type();

    explicit gcUIWidgetList(cBase* owner = nullptr);
    // The subscriber unsubscribes and is deleted, then the group goes.
    ~gcUIWidgetList() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The group's references, then the subscriber.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The group part, a copy of the subscriber, the remembered item, focus cell and flags.
    void CopyFrom(const cBase* source) override;

    // -- Widget operations --
    // A list takes no effects.
    void SetEffect(int) override {}
    // Resynchronises the selection, the focus cell's input, pointers, paging keys and directions.
    void InputUpdate(cTime elapsed, gcScriptFrame& frame) override;
    // The cell fill, the widget's update and the children's effects, then the focus cell's focus.
    void Update(cTime elapsed, gcScriptFrame& frame) override;
    // The focus cell's widgets with the selected index, then the list's own handlers.
    float OnConfirm(gcScriptFrame& frame) override;
    float OnBack(gcScriptFrame& frame) override;
    float OnAButton(gcScriptFrame& frame) override;
    float OnBButton(gcScriptFrame& frame) override;
    float OnXButton(gcScriptFrame& frame) override;
    float OnYButton(gcScriptFrame& frame) override;
    float OnLeftBumper(gcScriptFrame& frame) override;
    float OnRightBumper(gcScriptFrame& frame) override;
    // The list and its focus cell; it keeps the directions while focused and skips the next one.
    bool SetFocused(bool on, bool notify) override;
    // Subscribes while visible in the tree and reselects the remembered item when shown.
    bool UpdateVisible(bool notify) override;
    // False for message 27 (the list always reads input); the group's answer for message 26.
    bool HasNoHandler(bool which) override;

    // -- List --
    cListSubscriber* GetSubscriber() const { return m_pSubscriber; }
    // Deletes the old one; the list owns the new one and sizes its window to the cell count.
    void SetSubscriber(cListSubscriber* subscriber);
    uint32_t GetListFlags() const { return m_nListFlags; }
    void SetListFlags(uint32_t flags) {
        m_nListFlags = (m_nListFlags & UILF_RUNTIME) | (flags & ~UILF_RUNTIME);
    }
    // Recomputes whether every cell holds a widget.
    void UpdateFullCells();
    // Selects the index (wrapped with UILF_WRAP, clamped by the subscriber) and focuses its cell;
    // true when the selected item changed (message 29 with notify).
    bool Select(int index, bool notify);
    // 0 left, 1 right, 2 up, 3 down; at the list's edge the dialog's focus moves on.
    void MoveSelection(int direction);
    // Moves the focused flag from the old focus cell's widgets to the new one's; asserts a valid cell.
    void SetFocusCell(const Cell& cell);
    const Cell& GetFocusCell() const { return m_FocusCell; }
    float GetSelectedItem() const { return m_fSelectedItem; }
    // The cell at the window position, in the list's item order, clamped to the grid.
    Cell CellOfPosition(int position) const;
    // The window position of the cell.
    int PositionOfCell(const Cell& cell) const;

private:
    // The widgets of the cell, each called with fn(widget).
    template <class Fn>
    void ForEachInCell(const Cell& cell, Fn fn) const;
    void FocusCellWidgets(bool on);
    // The command on each widget of the focus cell, with the selected index.
    void CellCommand(float (gcUIWidget::*command)(gcScriptFrame&));
    // The first parameter handed to the focus cell: the selected index, 0 without a subscriber.
    float SelectedParam() const;
    void FillCells();
    void PointerSelection();
    void PointerSelect(int pointer, bool mouse);
    void PagingKeys();
    void DirectionInput();
    bool ReadFields(cReadBlock& block, cMemPool* pool);

    cListSubscriber* m_pSubscriber = nullptr;
    float m_fSelectedItem = 0.0f;
    Cell m_FocusCell;
    uint32_t m_nListFlags = 0;
};
