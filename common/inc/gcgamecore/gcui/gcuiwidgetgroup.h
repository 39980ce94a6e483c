#pragma once
// The container widget of a dialog: a grid of cells, each holding a ring of child widgets drawn
// one over another. It measures its rows and columns, shares spare space out among them, draws and
// updates its children, fans commands and state changes out to them, and can clip them to its own
// rectangle and scroll them by a content offset, with a nine-part frame of its own. It owns its
// children. Row 0 is the top row.
//
// Type "gcUIWidgetGroup", "UI Widget Group", id 133, parent gcUIWidget, made by id. Its record is a
// version-9 block (8 and 9 read): the widget record, the group flags (32-bit; in version 8 fixed
// columns also fix the rows), the row and column counts (32-bit each), each cell's ring as owned
// objects (none for an empty cell; a none closes each non-empty ring), the opacity byte, the frame
// sprites, the content offset x and y (16-bit) and the minimum size (two floats).

#include <cstdint>

#include "gcgamecore/gcui/gcuiwidget.h"

class gcUIWidgetGroup : public gcUIWidget {
public:
    static constexpr uint32_t VERSION = 9;
    static constexpr uint32_t OLDEST = 8;
    // Groups nest at most this deep in a record.
    static constexpr int MAX_READ_DEPTH = 64;

    // Group flags.
    static constexpr uint32_t UIGF_FIXEDCOLUMNS = 0x1;
    static constexpr uint32_t UIGF_PASSCONFIRM = 0x2;
    static constexpr uint32_t UIGF_PASSBUTTONS = 0x4;
    static constexpr uint32_t UIGF_OWNFRAME = 0x8;
    static constexpr uint32_t UIGF_CLIPCHILDREN = 0x10;
    static constexpr uint32_t UIGF_FIXEDROWS = 0x20;
    static constexpr uint32_t UIGF_REDISTRIBUTE = 0x10000000;
    static constexpr uint32_t UIGF_CHILDEFFECT = 0x20000000;
    static constexpr uint32_t UIGF_NOCHILDUPDATE = 0x40000000;
    static constexpr uint32_t UIGF_NOCHILDINPUT = 0x80000000;
    static constexpr uint32_t UIGF_RUNTIME = 0xF0000000;
    static constexpr uint32_t DEFAULT_GROUP_FLAGS = UIGF_FIXEDCOLUMNS | UIGF_FIXEDROWS;

    // A cell of the grid.
    struct Cell {
        int nRow = -1;
        int nColumn = -1;
        bool IsValid(int rows, int columns) const {
            return nRow >= 0 && nRow < rows && nColumn >= 0 && nColumn < columns;
        }
    };

    static cType* Type();

    explicit gcUIWidgetGroup(cBase* owner = nullptr);
    // Deletes every child, then the cell table.
    ~gcUIWidgetGroup() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The widget's visit, the frame sprites, then every child.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The widget part, the grid, flags, frame, offset and minimum size, and a clone of each child.
    void CopyFrom(const cBase* source) override;

    // -- Widget operations --
    void SetDialog(gcUIDialog* dialog) override;
    // The group's own frame with UIGF_OWNFRAME, else the dialog's.
    const gcUISpriteArray* GetFrameSprites() const override;
    bool IsEffectActive() const override;
    void RefreshInputHandlerCache() override;
    void RefreshUpdateHandlerCache() override;
    void InputUpdate(cTime elapsed, gcScriptFrame& frame) override;
    void Update(cTime elapsed, gcScriptFrame& frame) override;
    // Each child's command in cell and ring order, then the group's own; the sum of the results.
    float OnConfirm(gcScriptFrame& frame) override;
    float OnBack(gcScriptFrame& frame) override;
    float OnAButton(gcScriptFrame& frame) override;
    float OnBButton(gcScriptFrame& frame) override;
    float OnXButton(gcScriptFrame& frame) override;
    float OnYButton(gcScriptFrame& frame) override;
    float OnLeftBumper(gcScriptFrame& frame) override;
    float OnRightBumper(gcScriptFrame& frame) override;
    bool SetFocused(bool on, bool notify) override;
    bool UpdateEnabled(bool notify) override;
    bool UpdateVisible(bool notify) override;
    void AccumulateSize(mVector2& outer, mVector2& content, uint32_t layoutFlags) override;
    void Draw(eCamera* camera, const mVector4& rect, const mVector4& clip, float opacity, float scale,
              float rotation, uint32_t drawFlags) override;
    bool HasNoHandler(bool which) override;

    // -- Grid --
    int GetNumRows() const { return m_RowHeights.GetSize(); }
    int GetNumCols() const { return m_ColumnWidths.GetSize(); }
    // Cells inside both grids keep their widgets; the others' widgets are deleted.
    void SetGridSize(int rows, int columns);
    // Links the widget after the given one, or at the ring's end; the group becomes its owner.
    void AddWidget(const Cell& cell, gcUIWidget* widget, gcUIWidget* after = nullptr);
    // Out of its ring; its owner cleared.
    void RemoveWidget(gcUIWidget* widget);
    // Deletes every widget of the cell, through the dialog's table with unregister.
    void ClearCell(const Cell& cell, bool unregister);
    void ClearAll(bool unregister);
    // The cell whose ring holds the widget; false when none.
    bool FindCell(const gcUIWidget* widget, int& row, int& column) const;
    bool GetCellOf(uint32_t handle, Cell& cell) const;
    // The first widget of the cell's ring; asserts on a cell outside the grid.
    gcUIWidget* GetFirstInCell(const Cell& cell) const;
    // The ring's next widget after this one; null at the ring's end.
    gcUIWidget* GetNextInCell(const gcUIWidget* widget) const;
    // (widths of the columns before it, heights of the rows below it); (0, 0) outside the grid.
    mVector2 GetCellPosition(const Cell& cell) const;
    float GetCellOffset(const Cell& cell, int axis) const { return GetCellPosition(cell)[axis & 1]; }
    float GetRowHeight(int row) const { return m_RowHeights[row]; }
    float GetColumnWidth(int column) const { return m_ColumnWidths[column]; }
    void SetRowHeight(int row, float height) { m_RowHeights[row] = height; }
    void SetColumnWidth(int column, float width) { m_ColumnWidths[column] = width; }
    // In pixels; stored as round(pixels × 4), saturated to 16 bits.
    float GetContentOffset(int axis) const;
    void SetContentOffset(int axis, float pixels);
    int16_t GetContentOffsetWord(int axis) const { return m_anContentOffset[axis & 1]; }
    uint32_t GetGroupFlags() const { return m_nGroupFlags; }
    void SetGroupFlags(uint32_t flags) { m_nGroupFlags = flags; }
    const mVector2& GetMinSize() const { return m_vMinSize; }
    void SetMinSize(const mVector2& size) { m_vMinSize = size; }
    gcUISpriteArray& GetOwnFrame() { return m_FrameSprites; }
    int GetVisibleChildren() const { return m_nVisibleChildren; }
    // Every child of the effect-active ones runs its effect.
    void RunEffects(cTime elapsed);
    // Shares the parent's spare height and width out among the rows and columns that may grow.
    void ShareOutSpace(const mVector4& parent);
    // Calls fn(widget) for every child in cell and ring order.
    template <class Fn>
    void ForEachChild(Fn fn) const;

    // Called by the children.
    void CountVisibleChild(bool visible);
    void MarkChildEffect() { m_nGroupFlags |= UIGF_CHILDEFFECT; }
    bool StepInRing(gcUIWidget* widget, bool towardStart);

private:
    struct Record;

    // Every cell's widgets measured into the rows and columns.
    void Measure(uint32_t layoutFlags);
    void ShareAxis(float spare, cArray<float>& sizes);
    gcUIWidget*& CellSlot(int row, int column) { return m_pCells[row * GetNumCols() + column]; }
    gcUIWidget* CellAt(int row, int column) const { return m_pCells[row * GetNumCols() + column]; }
    void InsertAfter(gcUIWidget* widget, gcUIWidget* after);
    float SumCommands(float (gcUIWidget::*command)(gcScriptFrame&), gcScriptFrame& frame);
    void DrawCells(eCamera* camera, const mVector4& rect, const mVector4& clip, float opacity, float scale,
                   float rotation, uint32_t drawFlags);
    // The hand-written parts of the record: the cell rings follow the counts, which the kit
    // cannot say.
#if !defined(KG_FINAL)
    void WriteCells(cWriteBlock& block) const;
#endif
    bool ReadCells(cReadBlock& block, cMemPool* pool, uint32_t version);
    bool ReadRing(cReadBlock& block, cMemPool* pool, const Cell& cell);
    void FreeCells();

    uint32_t m_nGroupFlags = DEFAULT_GROUP_FLAGS;
    int16_t m_anContentOffset[2] = {0, 0};
    gcUIWidget** m_pCells = nullptr;
    cArray<float> m_RowHeights;
    cArray<float> m_ColumnWidths;
    gcUISpriteArray m_FrameSprites;
    mVector2 m_vMinSize{0.0f, 0.0f};
    uint16_t m_nVisibleChildren = 0;

    static inline int s_nReadDepth = 0;
};

template <class Fn>
void gcUIWidgetGroup::ForEachChild(Fn fn) const {
    const int cells = GetNumRows() * GetNumCols();
    for (int i = 0; i < cells; ++i) {
        gcUIWidget* first = m_pCells[i];
        for (gcUIWidget* widget = first; widget;) {
            gcUIWidget* next = widget->GetNext() == first ? nullptr : widget->GetNext();
            fn(widget);
            widget = next;
        }
    }
}
