/*
 * Lays widgets out in a grid whose cells each hold a ring of widgets: the cell table points at a
 * ring's first widget, the last one links back to it, and an empty cell is null. Adding, removing,
 * stepping and resizing keep the rings whole and mark the layout out of date. Measure then takes
 * row heights and column widths from the contents, ShareOutSpace stretches them to the parent's
 * space, and Draw gives the widgets their cell's rectangle. Updates, input, commands and state
 * changes are passed on to the children, with cached flags that let them be skipped.
 */
#include "gcgamecore/gcui/gcuiwidgetgroup.h"

#include <algorithm>
#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/ebase/eviewport.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcui/gcuidialog.h"

cCLASS_TYPE(gcUIWidgetGroup, "UI Widget Group", 133, gcUIWidget);

namespace {

// Every cell of a stored grid takes at least its ring's closing none.
constexpr uint64_t MIN_CELL_BYTES = 4;

// Raises a depth counter for the length of a scope. The destructor lowers it on every return path,
// so a group that fails to read does not leave the count too high for groups read later. The
// counter is held by reference and must outlive the guard.
struct cDepthGuard {
    explicit cDepthGuard(int& depth) : m_nDepth(depth) { ++m_nDepth; }
    ~cDepthGuard() { --m_nDepth; }
    int& m_nDepth;
};

}  // namespace

gcUIWidgetGroup::gcUIWidgetGroup(cBase* owner) : gcUIWidget(owner) {}

gcUIWidgetGroup::~gcUIWidgetGroup() {
    // The widgets go before the table, because ClearAll finds them through it.
    ClearAll(false);
    FreeCells();
}

// Releases just the table of ring heads. The widgets must be deleted or moved to another table
// first, as the destructor and SetGridSize do, or nothing would lead to them any more.
void gcUIWidgetGroup::FreeCells() {
    delete[] m_pCells;
    m_pCells = nullptr;
}

#if !defined(KG_FINAL)
void gcUIWidgetGroup::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    gcUIWidget::Write(file);
    // The order of these fields is the record's format and Read takes them in the same order.
    // Runtime flags are masked out both here and there, so cached state does not travel through a
    // record.
    block.WriteU32(m_nGroupFlags & ~UIGF_RUNTIME);
    WriteCells(block);
    block.WriteU8(GetOpacityByte());
    m_FrameSprites.Write(block);
    block.WriteS16(m_anContentOffset[0]);
    block.WriteS16(m_anContentOffset[1]);
    m_vMinSize.Write(block);
    block.End();
}

void gcUIWidgetGroup::WriteCells(cWriteBlock& block) const {
    block.WriteU32(static_cast<uint32_t>(GetNumRows()));
    block.WriteU32(static_cast<uint32_t>(GetNumCols()));
    const int cells = GetNumRows() * GetNumCols();
    for (int i = 0; i < cells; ++i) {
        gcUIWidget* first = m_pCells[i];
        // A ring has no null end, so the walk stops when the next widget would be the first again.
        // A widget alone in its cell links to itself and is written once.
        for (gcUIWidget* widget = first; widget;
             widget = widget->GetNext() == first ? nullptr : widget->GetNext())
            block.WriteObjectRef(widget);
        // An empty cell is one none; a ring is closed by one.
        block.WriteObjectRef(nullptr);
    }
}
#endif

bool gcUIWidgetGroup::Read(cFile& file, cMemPool* pool) {
    // A read replaces whatever the group held, so a record refused for its depth leaves an empty 0
    // x 0 grid.
    ClearAll(false);
    SetGridSize(0, 0);
    cReadBlock block(file, VERSION, true);
    // A cell may hold another group, whose own Read then runs inside this one. The test comes
    // before this level is counted, so the limit is the number of groups that may be under way at
    // once.
    if (s_nReadDepth >= MAX_READ_DEPTH) {
        cLogError("Widget groups nested deeper than [%d]: the group is not read.", MAX_READ_DEPTH);
        block.Skip();
        block.End();
        return false;
    }
    cDepthGuard guard(s_nReadDepth);
    bool ok = block.IsVersion(OLDEST) && gcUIWidget::Read(file, pool);
    if (ok) {
        const uint32_t version = block.GetVersion();
        m_nGroupFlags = block.ReadU32() & ~UIGF_RUNTIME;
        // Version 8 records with fixed columns get fixed rows too. With both flags set,
        // ShareOutSpace leaves the measured sizes of both axes alone.
        if (version == 8 && (m_nGroupFlags & UIGF_FIXEDCOLUMNS)) m_nGroupFlags |= UIGF_FIXEDROWS;
        // A failure here stays in ok while the remaining fields are still read; the last test
        // joins it with the state of the block.
        ok = ReadCells(block, pool, version);
        SetOpacityByte(block.ReadU8());
        m_FrameSprites.Read(block);
        m_anContentOffset[0] = block.ReadS16();
        m_anContentOffset[1] = block.ReadS16();
        m_vMinSize.Read(block);
        ok = ok && !block.HasFailed();
    }
    if (!ok) cRecordReadFailed(block, Type(), OLDEST);
    block.End();
    return ok;
}

bool gcUIWidgetGroup::ReadCells(cReadBlock& block, cMemPool* pool, uint32_t) {
    const uint32_t rows = block.ReadU32(), columns = block.ReadU32();
    // The product sizes the cell table: it must fit in the block and in the grid's counts.
    const uint64_t cells = uint64_t(rows) * uint64_t(columns);
    // A 2 x 3 grid needs at least 6 * 4 = 24 bytes, so with 20 left it is refused before a table
    // is allocated. The 64-bit product keeps two large counts from wrapping round to a small
    // number that would pass.
    if (rows > 0xFFFF || columns > 0xFFFF || cells * MIN_CELL_BYTES > block.GetBytesLeft()) {
        cLogError("Widget group [%s]: grid of [%u] x [%u] cells does not fit its record.", GetName(), rows,
                  columns);
        block.FailBlock();
        return false;
    }
    SetGridSize(static_cast<int>(rows), static_cast<int>(columns));
    for (int row = 0; row < GetNumRows(); ++row)
        for (int column = 0; column < GetNumCols(); ++column)
            if (!ReadRing(block, pool, Cell{row, column})) return false;
    return true;
}

// Fills one cell until the closing none. On failure the widget in hand is deleted, while those
// already added stay in the cell and belong to the group.
bool gcUIWidgetGroup::ReadRing(cReadBlock& block, cMemPool* pool, const Cell& cell) {
    for (;;) {
        gcUIWidget* widget = nullptr;
        if (!block.ReadObject(pool, this, widget) || block.HasFailed()) {
            delete widget;
            return false;
        }
        if (!widget) return true;
        gcUIDialog* dialog = GetDialog();
        // A widget needs a handle and, if there is a dialog, its consent through ReplaceControl.
        // One that is turned down is deleted and the loop goes on, so it costs the ring one entry
        // and not the whole read.
        const bool stored = widget->GetHandle() && (!dialog || dialog->ReplaceControl(widget));
        if (!stored) {
            widget->SetHandle(0);
            delete widget;
            continue;
        }
        // Without a third argument the widget goes to the end of the ring, which keeps the stored
        // order.
        AddWidget(cell, widget);
    }
}

bool gcUIWidgetGroup::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    const bool result = gcUIWidget::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    for (int i = 0; i < m_FrameSprites.GetSize(); ++i) visit.Reference(m_FrameSprites[i]);
    ForEachChild([&visit](gcUIWidget* child) { visit.Child(child); });
    return result;
}

void gcUIWidgetGroup::CopyFrom(const cBase* source) {
    const auto* group = DynamicCast<gcUIWidgetGroup>(source);
    // A copy onto itself has to stop here, since ClearAll below would delete the very widgets that
    // are to be cloned.
    if (!group || group == this) return;
    CopyWidget(*group);
    ClearAll(false);
    // The grid must have its new size before the clones are added, because AddWidget refuses a
    // cell outside it.
    SetGridSize(group->GetNumRows(), group->GetNumCols());
    m_RowHeights = group->m_RowHeights;
    m_ColumnWidths = group->m_ColumnWidths;
    m_nGroupFlags = group->m_nGroupFlags & ~UIGF_RUNTIME;
    m_FrameSprites = group->m_FrameSprites;
    m_anContentOffset[0] = group->m_anContentOffset[0];
    m_anContentOffset[1] = group->m_anContentOffset[1];
    m_vMinSize = group->m_vMinSize;
    cMemPool* pool = cMemPool::GetPool(this);
    for (int row = 0; row < GetNumRows(); ++row)
        for (int column = 0; column < GetNumCols(); ++column) {
            gcUIWidget* first = group->CellAt(row, column);
            for (gcUIWidget* w = first; w; w = w->GetNext() == first ? nullptr : w->GetNext())
                if (auto* clone = static_cast<gcUIWidget*>(w->Clone(pool, this)))
                    AddWidget(Cell{row, column}, clone);
        }
}

void gcUIWidgetGroup::SetDialog(gcUIDialog* dialog) {
    gcUIWidget::SetDialog(dialog);
    ForEachChild([dialog](gcUIWidget* child) { child->SetDialog(dialog); });
}

const gcUISpriteArray* gcUIWidgetGroup::GetFrameSprites() const {
    return (m_nGroupFlags & UIGF_OWNFRAME) ? &m_FrameSprites : gcUIWidget::GetFrameSprites();
}

bool gcUIWidgetGroup::IsEffectActive() const {
    // The flag holds what the last Update found among the children, so they are not asked again
    // here.
    return gcUIWidget::IsEffectActive() || (m_nGroupFlags & UIGF_CHILDEFFECT);
}

void gcUIWidgetGroup::RefreshInputHandlerCache() {
    gcUIWidget::RefreshInputHandlerCache();
    // HasNoHandler takes false for input and true for updates. The flag is set when neither the
    // group nor a child has a handler of that kind, so a group with a handler of its own still
    // visits its children.
    m_nGroupFlags =
        HasNoHandler(false) ? (m_nGroupFlags | UIGF_NOCHILDINPUT) : (m_nGroupFlags & ~UIGF_NOCHILDINPUT);
}

void gcUIWidgetGroup::RefreshUpdateHandlerCache() {
    gcUIWidget::RefreshUpdateHandlerCache();
    m_nGroupFlags =
        HasNoHandler(true) ? (m_nGroupFlags | UIGF_NOCHILDUPDATE) : (m_nGroupFlags & ~UIGF_NOCHILDUPDATE);
}

bool gcUIWidgetGroup::HasNoHandler(bool which) {
    if (!gcUIWidget::HasNoHandler(which)) return false;
    bool none = true;
    ForEachChild([&none, which](gcUIWidget* child) { none = none && child->HasNoHandler(which); });
    return none;
}

void gcUIWidgetGroup::Update(cTime elapsed, gcScriptFrame& frame) {
    gcUIWidget::Update(elapsed, frame);
    if (!HasFlags(UIWF_VISIBLEINTREE)) return;
    // Children without update handlers are still updated while one of them has an effect running.
    // The loop below works the flag out afresh, so the pass that finds no active effect clears it
    // and the next call can return here.
    if ((m_nGroupFlags & UIGF_NOCHILDUPDATE) && !(m_nGroupFlags & UIGF_CHILDEFFECT)) return;
    bool effect = false;
    ForEachChild([&](gcUIWidget* child) {
        child->Update(elapsed, frame);
        effect = effect || child->IsEffectActive();
    });
    m_nGroupFlags = effect ? (m_nGroupFlags | UIGF_CHILDEFFECT) : (m_nGroupFlags & ~UIGF_CHILDEFFECT);
}

void gcUIWidgetGroup::InputUpdate(cTime elapsed, gcScriptFrame& frame) {
    gcUIWidget::InputUpdate(elapsed, frame);
    if (m_nGroupFlags & UIGF_NOCHILDINPUT) return;
    ForEachChild([&](gcUIWidget* child) { child->InputUpdate(elapsed, frame); });
}

void gcUIWidgetGroup::RunEffects(cTime elapsed) {
    // Advances effects alone, for a caller that updates the children in its own way, as
    // gcUIWidgetList does.
    if (!(m_nGroupFlags & UIGF_CHILDEFFECT)) return;
    ForEachChild([elapsed](gcUIWidget* child) {
        if (child->HasFlags(UIWF_EFFECTACTIVE)) child->RunEffect(elapsed);
    });
}

// Runs one command on the children and adds up their results, to which the handlers below add the
// group's own. With children returning 1 and 0.5 and the group 2, the caller gets 3.5.
float gcUIWidgetGroup::SumCommands(float (gcUIWidget::*command)(gcScriptFrame&), gcScriptFrame& frame) {
    float sum = 0.0f;
    ForEachChild([&](gcUIWidget* child) { sum += (child->*command)(frame); });
    return sum;
}

float gcUIWidgetGroup::OnConfirm(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnConfirm, f) + gcUIWidget::OnConfirm(f);
}
float gcUIWidgetGroup::OnBack(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnBack, f) + gcUIWidget::OnBack(f);
}
float gcUIWidgetGroup::OnAButton(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnAButton, f) + gcUIWidget::OnAButton(f);
}
float gcUIWidgetGroup::OnBButton(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnBButton, f) + gcUIWidget::OnBButton(f);
}
float gcUIWidgetGroup::OnXButton(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnXButton, f) + gcUIWidget::OnXButton(f);
}
float gcUIWidgetGroup::OnYButton(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnYButton, f) + gcUIWidget::OnYButton(f);
}
float gcUIWidgetGroup::OnLeftBumper(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnLeftBumper, f) + gcUIWidget::OnLeftBumper(f);
}
float gcUIWidgetGroup::OnRightBumper(gcScriptFrame& f) {
    return SumCommands(&gcUIWidget::OnRightBumper, f) + gcUIWidget::OnRightBumper(f);
}

bool gcUIWidgetGroup::SetFocused(bool on, bool notify) {
    // What the children return is dropped; the result is the group's own.
    ForEachChild([on, notify](gcUIWidget* child) { child->SetFocused(on, notify); });
    return gcUIWidget::SetFocused(on, notify);
}

bool gcUIWidgetGroup::UpdateEnabled(bool notify) {
    // The old flags must be read before the base call changes them. That call and the children run
    // with notify off, so a change to a whole subtree reaches the dialog as one notification. If
    // the group itself does not change, its children are not visited.
    const uint32_t old = GetFlags();
    if (!gcUIWidget::UpdateEnabled(false)) return false;
    ForEachChild([](gcUIWidget* child) { child->UpdateEnabled(false); });
    if (notify) NotifyDialog(old);
    return true;
}

bool gcUIWidgetGroup::UpdateVisible(bool notify) {
    const uint32_t old = GetFlags();
    if (!gcUIWidget::UpdateVisible(false)) return false;
    ForEachChild([](gcUIWidget* child) { child->UpdateVisible(false); });
    if (notify) NotifyDialog(old);
    return true;
}

// Showing a child also marks enclosing groups whose count is still 0 with a 1, stopping at the
// first that already has a count. With counts 0, 0 and 3 from the inside out, the result is 1, 1
// and 3. Hiding lowers this group's count alone, and not below 0.
void gcUIWidgetGroup::CountVisibleChild(bool visible) {
    if (!visible) {
        if (m_nVisibleChildren) --m_nVisibleChildren;
        return;
    }
    ++m_nVisibleChildren;
    for (gcUIWidgetGroup* group = GetGroup(); group && group->m_nVisibleChildren == 0;
         group = group->GetGroup())
        group->m_nVisibleChildren = 1;
}

void gcUIWidgetGroup::Measure(uint32_t layoutFlags) {
    // A row becomes as high as its highest widget and a column as wide as its widest. Widgets
    // sharing a cell are not added up: 10 x 20 and 30 x 5 together ask for a width of 30 and a
    // height of 20.
    for (int r = 0; r < GetNumRows(); ++r) m_RowHeights[r] = 0.0f;
    for (int c = 0; c < GetNumCols(); ++c) m_ColumnWidths[c] = 0.0f;
    for (int r = 0; r < GetNumRows(); ++r)
        for (int c = 0; c < GetNumCols(); ++c) {
            gcUIWidget* first = CellAt(r, c);
            mVector2 outer, content;
            if (!first) {
                // An empty cell is measured by the base class's Layout, run on the group itself
                // with flags for that case. The dirty flag is set again afterwards, so this side
                // call does not pass for the group's own layout.
                gcUIWidget::Layout(outer, content, layoutFlags | LAYOUT_EMPTYCELL | LAYOUT_FORCE);
                SetFlag(UIWF_LAYOUTDIRTY, true);
                m_RowHeights[r] = std::max(m_RowHeights[r], outer.y);
                m_ColumnWidths[c] = std::max(m_ColumnWidths[c], outer.x);
            }
            for (gcUIWidget* w = first; w; w = w->GetNext() == first ? nullptr : w->GetNext()) {
                w->Layout(outer, content, layoutFlags);
                m_RowHeights[r] = std::max(m_RowHeights[r], outer.y);
                m_ColumnWidths[c] = std::max(m_ColumnWidths[c], outer.x);
            }
        }
    // Fresh sizes hold the contents' needs alone, so the next Draw has to stretch them again.
    m_nGroupFlags |= UIGF_REDISTRIBUTE;
}

void gcUIWidgetGroup::AccumulateSize(mVector2& outer, mVector2& content, uint32_t layoutFlags) {
    // A hidden group that keeps no space adds nothing to either size, unless the caller forces it.
    if (!(layoutFlags & LAYOUT_FORCE) && !HasFlags(UIWF_VISIBLEINTREE) && !KeepsSpace()) return;
    if (layoutFlags & LAYOUT_REMEASURE) Measure(layoutFlags);
    mVector2 size(0.0f, 0.0f);
    for (int c = 0; c < GetNumCols(); ++c) size.x += m_ColumnWidths[c];
    for (int r = 0; r < GetNumRows(); ++r) size.y += m_RowHeights[r];
    // A clipping group takes its minimum size from the parent, however large its contents are;
    // otherwise the minimum is a lower bound. For columns summing to 100, rows to 30 and a minimum
    // of 80 x 50, clipping gives outer 80 x 50 and content 100 x 30, and no clipping gives 100 x
    // 50 for both.
    const bool clips = (m_nGroupFlags & UIGF_CLIPCHILDREN) != 0;
    if (!clips) size.Max(m_vMinSize);
    outer += clips ? m_vMinSize : size;
    content += size;
}

// Raises the small entries to a common size and shrinks none. For 100 over sizes 10, 50 and 20 the
// even share is 33.3; the 50 exceeds it and is taken off, and the two others split the remaining
// 50, giving 25, 50 and 25.
void gcUIWidgetGroup::ShareAxis(float spare, cArray<float>& sizes) {
    const int n = sizes.GetSize();
    if (n <= 0) return;
    const float share = spare / float(n);
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (sizes[i] < share)
            ++counted;
        else
            spare -= sizes[i];
    }
    // When no entry is below the share there is nothing to raise, and the division below would be
    // by zero.
    if (!counted) return;
    const float raised = spare / float(counted);
    for (int i = 0; i < n; ++i)
        if (sizes[i] < raised) sizes[i] = raised;
}

void gcUIWidgetGroup::ShareOutSpace(const mVector4& parent) {
    // Stretching is done once per measuring: Measure sets UIGF_REDISTRIBUTE and both ways out of
    // here clear it. Clipping groups and groups fixed on both axes keep their measured sizes.
    const bool fixed =
        (m_nGroupFlags & (UIGF_FIXEDCOLUMNS | UIGF_FIXEDROWS)) == (UIGF_FIXEDCOLUMNS | UIGF_FIXEDROWS);
    if (!(m_nGroupFlags & UIGF_REDISTRIBUTE) || (m_nGroupFlags & UIGF_CLIPCHILDREN) || fixed) {
        m_nGroupFlags &= ~UIGF_REDISTRIBUTE;
        return;
    }
    mVector2 outer, content;
    Layout(outer, content, 0);
    // The margin is what the group needs around its cells, so it is taken off before sharing and
    // put back on the outer size. In a parent 100 high with a margin of 4, rows of 20 and 30
    // become 48 each, content 96 and outer 100.
    const mVector2 margin(outer.x - content.x, outer.y - content.y);
    if (!(m_nGroupFlags & UIGF_FIXEDROWS)) {
        ShareAxis(parent.w - margin.y, m_RowHeights);
        float sum = 0.0f;
        for (int r = 0; r < GetNumRows(); ++r) sum += m_RowHeights[r];
        m_vContentSize.y = sum;
        m_vOuterSize.y = sum + margin.y;
    }
    if (!(m_nGroupFlags & UIGF_FIXEDCOLUMNS)) {
        ShareAxis(parent.z - margin.x, m_ColumnWidths);
        float sum = 0.0f;
        for (int c = 0; c < GetNumCols(); ++c) sum += m_ColumnWidths[c];
        m_vContentSize.x = sum;
        m_vOuterSize.x = sum + margin.x;
    }
    m_nGroupFlags &= ~UIGF_REDISTRIBUTE;
}

void gcUIWidgetGroup::Draw(eCamera* camera, const mVector4& rect, const mVector4& clip, float opacity,
                           float scale, float rotation, uint32_t drawFlags) {
    if (!HasFlags(UIWF_VISIBLEINTREE)) return;
    opacity *= GetOpacity();
    scale *= GetScale();
    // Written as negated comparisons so that a NaN ends the drawing as well as zero or a negative
    // value.
    if (!(opacity > 0.0f) || !(scale > 0.0f)) return;
    // This can change the group's content and outer sizes, so it has to come before the rectangles
    // are computed.
    ShareOutSpace(rect);
    mVector2 position, outerSize, contentPosition, contentSize;
    ComputeRects(camera, rect, 0, position, outerSize, contentPosition, contentSize);
    const mVector4 outer(position.x, position.y, outerSize.x, outerSize.y);
    HitTest(outer);
    rotation = std::fmod(rotation + GetRotation(), 360.0f);
    const gcUISpriteArray* frame = GetFrameSprites();
    mVector4 content(contentPosition.x, contentPosition.y, contentSize.x, contentSize.y);
    if (HasFlags(UIWF_FRAMED) && frame && frame->GetSize())
        DrawFrame(camera, outer, content, frame, opacity, scale, rotation, HasFlags(UIWF_TILEFRAME));
    if (!(m_nGroupFlags & UIGF_CLIPCHILDREN)) {
        DrawCells(camera, content, clip, opacity, scale, rotation, drawFlags);
        return;
    }
    eViewport saved{}, narrowed{};
    mVector4 pixels;
    // The scissor rectangle is state shared with whatever is drawn next. It is saved here and put
    // back after the cells, or later widgets would be cut to this group's area.
    eVideoPlatform::GetScissorRect(&saved);
    ProjectClipRect(camera, outer, pixels);
    narrowed.nX = static_cast<int32_t>(pixels.x);
    narrowed.nY = static_cast<int32_t>(pixels.y);
    narrowed.nWidth = static_cast<int32_t>(pixels.z);
    narrowed.nHeight = static_cast<int32_t>(pixels.w);
    eVideoPlatform::SetScissorRect(&narrowed);
    // The contents keep their measured size at the anchor point, scrolled by the offset.
    content.x += GetContentOffset(0);
    content.y += GetContentOffset(1);
    DrawCells(camera, content, clip, opacity, scale, rotation, drawFlags);
    eVideoPlatform::SetScissorRect(&saved);
}

void gcUIWidgetGroup::DrawCells(eCamera* camera, const mVector4& rect, const mVector4& clip, float opacity,
                                float scale, float rotation, uint32_t drawFlags) {
    // GetCellPosition puts the last row at 0, so the rows are drawn in order of rising y. Within a
    // cell, ring order is drawing order.
    for (int r = GetNumRows() - 1; r >= 0; --r)
        for (int c = 0; c < GetNumCols(); ++c) {
            gcUIWidget* first = CellAt(r, c);
            if (!first) continue;
            const mVector2 at = GetCellPosition(Cell{r, c});
            const mVector4 cell(rect.x + at.x, rect.y + at.y, m_ColumnWidths[c], m_RowHeights[r]);
            for (gcUIWidget* w = first; w; w = w->GetNext() == first ? nullptr : w->GetNext())
                w->Draw(camera, cell, clip, opacity, scale, rotation, drawFlags);
        }
}

void gcUIWidgetGroup::SetGridSize(int rows, int columns) {
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    const int oldRows = GetNumRows(), oldColumns = GetNumCols();
    if (rows == oldRows && columns == oldColumns) return;
    // The trailing parentheses set the new slots to null, which is what marks a cell as empty.
    gcUIWidget** cells =
        rows > 0 && columns > 0 ? new gcUIWidget*[size_t(rows) * size_t(columns)]() : nullptr;
    for (int r = 0; r < oldRows; ++r)
        for (int c = 0; c < oldColumns; ++c) {
            if (r < rows && c < columns) {
                // The ring moves as a whole by its head, and the index changes with the column
                // count: going from 2 to 3 columns, cell (1, 0) moves from slot 2 to slot 3. The
                // old slot is emptied so that one table at a time leads to the ring.
                cells[r * columns + c] = CellAt(r, c);
                CellSlot(r, c) = nullptr;
            } else {
                ClearCell(Cell{r, c}, true);
            }
        }
    FreeCells();
    m_pCells = cells;
    // The arrays are resized last, because the loop above still works with the old counts and the
    // old table.
    m_RowHeights.SetSize(rows, 0.0f);
    m_ColumnWidths.SetSize(columns, 0.0f);
    InvalidateLayout();
}

// Links widget in behind after, which must already be in a ring. The old successor is reached
// through after->m_pNext, so that link is overwritten last.
void gcUIWidgetGroup::InsertAfter(gcUIWidget* widget, gcUIWidget* after) {
    widget->m_pPrev = after;
    widget->m_pNext = after->m_pNext;
    after->m_pNext->m_pPrev = widget;
    after->m_pNext = widget;
}

// Makes the group the widget's owner and puts it behind after, or at the end of the ring if that
// is null. The widget must not be in a ring yet, since its links are overwritten, and after must
// belong to this cell. A refused widget stays with the caller.
void gcUIWidgetGroup::AddWidget(const Cell& cell, gcUIWidget* widget, gcUIWidget* after) {
    cASSERTEXPR(cell.IsValid(GetNumRows(), GetNumCols()), "cell.IsValid( GetNumRows( ), GetNumCols( ) )",
                nullptr);
    if (!widget || widget == after || !cell.IsValid(GetNumRows(), GetNumCols())) return;
    widget->SetOwner(this);
    widget->m_pDialog = GetDialog();
    gcUIWidget*& first = CellSlot(cell.nRow, cell.nColumn);
    if (!first) {
        first = widget->m_pNext = widget->m_pPrev = widget;
    } else {
        // The first widget's m_pPrev is the last one, so the end is found without walking the
        // ring.
        InsertAfter(widget, after ? after : first->m_pPrev);
    }
    InvalidateLayout();
}

// Takes the widget out without deleting it, so the caller has to keep or delete it. A widget that
// is not in this grid is left as it is.
void gcUIWidgetGroup::RemoveWidget(gcUIWidget* widget) {
    int row, column;
    if (!widget || !FindCell(widget, row, column)) return;
    gcUIWidget*& first = CellSlot(row, column);
    if (widget->m_pNext == widget) {
        first = nullptr;
    } else {
        widget->m_pPrev->m_pNext = widget->m_pNext;
        widget->m_pNext->m_pPrev = widget->m_pPrev;
        if (first == widget) first = widget->m_pNext;
    }
    if (widget->HasFlags(UIWF_VISIBLEINTREE)) CountVisibleChild(false);
    widget->m_pNext = widget->m_pPrev = nullptr;
    widget->SetOwner(nullptr);
    InvalidateLayout();
}

void gcUIWidgetGroup::ClearCell(const Cell& cell, bool unregister) {
    if (!cell.IsValid(GetNumRows(), GetNumCols())) return;
    // The head is read anew each time round, so both branches must take the widget out of the cell
    // for the loop to end. RemoveControl is used if the dialog really has this widget under its
    // handle; otherwise it is unlinked and deleted here.
    while (gcUIWidget* widget = CellAt(cell.nRow, cell.nColumn)) {
        gcUIDialog* dialog = widget->GetDialog();
        if (unregister && dialog && widget->GetHandle() && dialog->Get(widget->GetHandle()) == widget) {
            dialog->RemoveControl(widget->GetHandle());
        } else {
            RemoveWidget(widget);
            delete widget;
        }
    }
}

void gcUIWidgetGroup::ClearAll(bool unregister) {
    for (int r = 0; r < GetNumRows(); ++r)
        for (int c = 0; c < GetNumCols(); ++c) ClearCell(Cell{r, c}, unregister);
}

// Searches the whole grid, ring by ring. row and column are written on success alone, so callers
// may not read them after a false.
bool gcUIWidgetGroup::FindCell(const gcUIWidget* widget, int& row, int& column) const {
    for (int r = 0; r < GetNumRows(); ++r)
        for (int c = 0; c < GetNumCols(); ++c) {
            gcUIWidget* first = CellAt(r, c);
            for (gcUIWidget* w = first; w; w = w->GetNext() == first ? nullptr : w->GetNext())
                if (w == widget) {
                    row = r;
                    column = c;
                    return true;
                }
        }
    return false;
}

bool gcUIWidgetGroup::GetCellOf(uint32_t handle, Cell& cell) const {
    const gcUIDialog* dialog = GetDialog();
    const gcUIWidget* widget = dialog ? dialog->Get(handle) : nullptr;
    return widget && FindCell(widget, cell.nRow, cell.nColumn);
}

gcUIWidget* gcUIWidgetGroup::GetFirstInCell(const Cell& cell) const {
    cASSERTEXPR(cell.IsValid(GetNumRows(), GetNumCols()), "cell.IsValid( GetNumRows( ), GetNumCols( ) )",
                nullptr);
    return cell.IsValid(GetNumRows(), GetNumCols()) ? CellAt(cell.nRow, cell.nColumn) : nullptr;
}

gcUIWidget* gcUIWidgetGroup::GetNextInCell(const gcUIWidget* widget) const {
    int row, column;
    if (!widget || !FindCell(widget, row, column)) return nullptr;
    return widget->GetNext() == CellAt(row, column) ? nullptr : widget->GetNext();
}

// Swaps the widget with its neighbour and returns false at the end of the ring it is heading for.
// Toward the start it is the predecessor that moves: for A, B, C and widget B, A goes behind B,
// and since A was the head, B becomes it, giving B, A, C.
bool gcUIWidgetGroup::StepInRing(gcUIWidget* widget, bool towardStart) {
    int row, column;
    if (!FindCell(widget, row, column)) return false;
    gcUIWidget*& first = CellSlot(row, column);
    if (towardStart ? widget == first : widget->m_pNext == first) return false;
    gcUIWidget* moved = towardStart ? widget->m_pPrev : widget;
    gcUIWidget* after = towardStart ? widget : widget->m_pNext;
    if (first == moved) first = moved->m_pNext;
    moved->m_pPrev->m_pNext = moved->m_pNext;
    moved->m_pNext->m_pPrev = moved->m_pPrev;
    InsertAfter(moved, after);
    InvalidateLayout();
    return true;
}

// Columns are counted from the left, rows from the bottom: row heights of 10, 20 and 30 put row 0
// at 50, row 1 at 30 and row 2 at 0.
mVector2 gcUIWidgetGroup::GetCellPosition(const Cell& cell) const {
    mVector2 position(0.0f, 0.0f);
    if (!cell.IsValid(GetNumRows(), GetNumCols())) return position;
    for (int c = 0; c < cell.nColumn; ++c) position.x += m_ColumnWidths[c];
    for (int r = cell.nRow + 1; r < GetNumRows(); ++r) position.y += m_RowHeights[r];
    return position;
}

float gcUIWidgetGroup::GetContentOffset(int axis) const {
    cASSERTEXPR((axis >= 0) && (axis < 2), "( nAxis >= 0 ) && ( nAxis < 2 )", nullptr);
    return axis >= 0 && axis < 2 ? m_anContentOffset[axis] * 0.25f : 0.0f;
}

void gcUIWidgetGroup::SetContentOffset(int axis, float pixels) {
    cASSERTEXPR((axis >= 0) && (axis < 2), "( nAxis >= 0 ) && ( nAxis < 2 )", nullptr);
    if (axis < 0 || axis >= 2) return;
    // Offsets are kept in quarter pixels: 10.3 becomes 41 and reads back as 10.25. The limits are
    // tested as floats, because converting a value outside int16_t has no defined result; a NaN
    // fails the first test and ends up at the lower limit.
    const float stored = std::round(pixels * 4.0f);
    m_anContentOffset[axis] = !(stored >= -32768.0f)
                                  ? int16_t(-32768)
                                  : (stored > 32767.0f ? int16_t(32767) : static_cast<int16_t>(stored));
}
