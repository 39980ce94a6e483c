/*
 * Implements the base element of the interface: its saved record, focus and visibility state,
 * message handlers, layout, pointer hits, small animations and frame drawing. State lives in one
 * flag word, where a widget's own enabled and visible bits are combined with its group's to give
 * the in-tree bits, and changes are reported to the dialog with the old and new flags. Messages go
 * to the widget's handler list, and SendMessage passes unhandled ones on to the group or dialog.
 * Setters that affect size mark the widget and its groups dirty, and Layout then measures again
 * and caches the result, which ComputeRects turns into positions.
 */
#include "gcgamecore/gcui/gcuiwidget.h"

#include <algorithm>
#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstrutil.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"
#include "mmath/mmatrix4.h"

// Entries run in stream order, so the write and read hooks for flags and neighbours must stay
// paired at the same place. Rotation is stored from version 6 on; for versions 0 to 5
// ClearRotation supplies zero instead. FixUpAfterRead has to come after ReadFlags, which
// overwrites the whole flag word.
cCLASS_NOCOPY(gcUIWidget, "UI Widget", 132,
              cRecord<gcUIWidget, cNamed, gcUIWidget::VERSION, gcUIWidget::OLDEST,
#if !defined(KG_FINAL)
                      cOnWrite<&gcUIWidget::WriteFlags>,
#endif
                      cOnRead<&gcUIWidget::ReadFlags>, cField<&gcUIWidget::m_hHandle>,
#if !defined(KG_FINAL)
                      cOnWrite<&gcUIWidget::WriteNeighbors>,
#endif
                      cOnRead<&gcUIWidget::ReadNeighbors>, cField<&gcUIWidget::m_nAnchor>,
                      cField<&gcUIWidget::m_nOffsetX>, cField<&gcUIWidget::m_nOffsetY>,
                      cField<&gcUIWidget::m_nMarginLeft>, cField<&gcUIWidget::m_nMarginBottom>,
                      cField<&gcUIWidget::m_nMarginRight>, cField<&gcUIWidget::m_nMarginTop>,
                      cOnRead<&gcUIWidget::ClearRotation, 0, 5>, cField<&gcUIWidget::m_fRotation, 6>,
                      cField<&gcUIWidget::m_Handlers>, cOnRead<&gcUIWidget::FixUpAfterRead>>);

namespace {

constexpr const char* NEIGHBOR_NAMES[gcUIWidget::MAX_NEIGHBORS] = {"Left", "Right", "Up", "Down"};
// The command messages in the order of the command handlers.
constexpr int MSG_BACK = 21;
// The button handlers add 0 to 5 to this value, so A sends 49 and the right bumper sends 54; the
// six ids must stay consecutive.
constexpr int MSG_ABUTTON = 49;

// Rounds to the nearest integer and clamps to the 16-bit range, so 40000 becomes 32767 instead of
// wrapping.
int16_t Saturate16(float value) {
    const float rounded = std::round(value);
    // The negated test also catches NaN, which fails every comparison and would otherwise reach
    // the cast.
    if (!(rounded >= -32768.0f)) return -32768;
    return rounded > 32767.0f ? int16_t(32767) : static_cast<int16_t>(rounded);
}

// Covers a fifth of the remaining distance per call, whatever time has passed: from 1.0 towards
// 2.0 it gives 1.2, then 1.36.
float Blend(float current, float target) { return 0.8f * current + 0.2f * target; }

}  // namespace

// A widget owned by a group takes over the dialog the group has at this moment; a later change has
// to come through SetDialog.
gcUIWidget::gcUIWidget(cBase* owner) : cNamed(owner) {
    if (auto* dialog = DynamicCast<gcUIDialog>(owner))
        m_pDialog = dialog;
    else if (auto* group = DynamicCast<gcUIWidgetGroup>(owner))
        m_pDialog = group->GetDialog();
}

// The dialog is called from here, so a non-null dialog pointer must still be valid when the widget
// dies.
gcUIWidget::~gcUIWidget() {
    if (m_pDialog) m_pDialog->ForgetControl(this);
}

#if !defined(KG_FINAL)
void gcUIWidget::WriteFlags(cWriteBlock& block) const { block.WriteU32(m_nFlags & ~UIWF_TRANSIENT); }

// The count goes first so that a reader with a different number of directions can still find the
// end of the list.
void gcUIWidget::WriteNeighbors(cWriteBlock& block) const {
    block.WriteU32(MAX_NEIGHBORS);
    for (const Pair& neighbor : m_ahNeighbors) block.WriteU32(neighbor.GetValue());
}
#endif

void gcUIWidget::ReadFlags(cReadBlock& block) { m_nFlags = block.ReadU32(); }

void gcUIWidget::ClearRotation() { m_fRotation = 0.0f; }

void gcUIWidget::ReadNeighbors(cReadBlock& block) {
    const uint32_t count = block.ReadU32();
    // Each handle takes 4 bytes; a count the block cannot hold leaves the neighbours as they were.
    if (!cStreamCountFits(block, count, 4)) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = block.ReadU32();
        // Surplus entries are still read, to keep the stream position right, but dropped: with
        // four directions and a count of 6, the last two values are discarded. A shorter list
        // leaves the remaining directions unchanged.
        if (i < MAX_NEIGHBORS) m_ahNeighbors[i] = Pair(value);
    }
}

void gcUIWidget::FixUpAfterRead() {
    // Run-time bits are recomputed; a file must not claim them.
    m_nFlags &= ~UIWF_RUNTIME;
    // Forces the first Update and InputUpdate to look up their handlers and the first Layout to
    // measure, since none of these cached results come from the file.
    m_nFlags |= UIWF_REFRESHUPDATE | UIWF_REFRESHINPUT | UIWF_LAYOUTDIRTY;
}

bool gcUIWidget::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                         uint32_t options) {
    // Neighbour widgets are visited by their own groups: entering them here would loop between
    // two widgets that name each other.
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

void gcUIWidget::CopyFrom(const cBase* source) {
    if (const auto* widget = DynamicCast<gcUIWidget>(source); widget && widget != this) CopyWidget(*widget);
}

// Copies the settings, then decides by dialog how to treat handlers, handle and neighbour links.
// The source's handler pointer is dereferenced without a test, so it must not be null.
void gcUIWidget::CopyWidget(const gcUIWidget& source) {
    cNamed::operator=(source);
    m_nFlags = source.m_nFlags;
    m_nAnchor = source.m_nAnchor;
    m_nOffsetX = source.m_nOffsetX;
    m_nOffsetY = source.m_nOffsetY;
    m_nMarginLeft = source.m_nMarginLeft;
    m_nMarginBottom = source.m_nMarginBottom;
    m_nMarginRight = source.m_nMarginRight;
    m_nMarginTop = source.m_nMarginTop;
    m_fRotation = source.m_fRotation;
    m_nOpacity = source.m_nOpacity;
    if (m_pDialog && m_pDialog->IsSpawned()) {
        // In a spawned dialog the handler list is shared, not copied: the list the source points
        // to must outlive this widget, and a change to it affects both.
        m_pHandlers = source.m_pHandlers;
    } else {
        // Outside a spawned dialog the widget gets its own list, and the pointer is set to it so
        // that later lookups do not reach into the source.
        m_Handlers = *source.m_pHandlers;
        m_pHandlers = &m_Handlers;
    }
    const bool sameDialog = m_pDialog && m_pDialog == source.m_pDialog;
    if (!sameDialog && GetGroup() && m_pDialog) {
        // The source's handle is taken over only in a different dialog, as two widgets of one
        // dialog cannot answer to the same handle. If the dialog refuses the replacement, the
        // handle is cleared.
        m_hHandle = source.m_hHandle;
        if (!m_pDialog->ReplaceControl(this)) m_hHandle = Pair();
    }
    // Neighbours are handles that get resolved through a dialog, so a copy that is in another
    // dialog and outside any group starts without links.
    for (int i = 0; i < MAX_NEIGHBORS; ++i)
        m_ahNeighbors[i] = sameDialog || GetGroup() ? source.m_ahNeighbors[i] : Pair();
}

gcUIWidgetGroup* gcUIWidget::GetGroup() const { return DynamicCast<gcUIWidgetGroup>(GetOwner()); }

// A widget that already has a handle is only pointed at the dialog; adding it is left to the
// caller.
void gcUIWidget::SetDialog(gcUIDialog* dialog) {
    m_pDialog = dialog;
    if (dialog && !GetHandle()) dialog->AddControl(this);
}

const gcUISpriteArray* gcUIWidget::GetFrameSprites() const {
    return m_pDialog ? &m_pDialog->GetWidgetFrameSprites() : nullptr;
}

// A message that does not resolve to an enumeration entry counts as having no handler.
bool gcUIWidget::HasHandler(int message) const {
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    if (!entry.GetItemPair().GetValue()) return false;
    return gcMessageHandler::HasActive(*m_pHandlers, entry);
}

// The cached bits are negative: set means no handler exists, so Update and InputUpdate can skip
// the lookup. A handler added later goes unnoticed until the matching refresh bit is set or the
// cache is rebuilt.
void gcUIWidget::RefreshInputHandlerCache() { SetFlag(UIWF_NOINPUTHANDLER, !HasHandler(MSG_INPUTUPDATE)); }
void gcUIWidget::RefreshUpdateHandlerCache() { SetFlag(UIWF_NOUPDATEHANDLER, !HasHandler(MSG_UPDATE)); }
// True asks about the update message, false about the input update message; the handler list is
// searched directly, bypassing the cached bits.
bool gcUIWidget::HasNoHandler(bool which) { return !HasHandler(which ? MSG_UPDATE : MSG_INPUTUPDATE); }

void gcUIWidget::Update(cTime elapsed, gcScriptFrame& frame) {
    // The cache must be refreshed before the handler test at the end, or a stale bit could
    // suppress or trigger the command for this pass.
    if (HasFlags(UIWF_REFRESHUPDATE)) {
        RefreshUpdateHandlerCache();
        SetFlag(UIWF_REFRESHUPDATE, false);
    }
    if (HasFlags(UIWF_EFFECTACTIVE)) RunEffect(elapsed);
    if (!HasFlags(UIWF_NOUPDATEHANDLER)) RunCommand(MSG_UPDATE, frame);
}

void gcUIWidget::InputUpdate(cTime, gcScriptFrame& frame) {
    if (HasFlags(UIWF_REFRESHINPUT)) {
        RefreshInputHandlerCache();
        SetFlag(UIWF_REFRESHINPUT, false);
    }
    // Unlike the update message, this one runs only for the widget that holds the focus.
    if (HasFlags(UIWF_FOCUSED) && !HasFlags(UIWF_NOINPUTHANDLER)) RunCommand(MSG_INPUTUPDATE, frame);
}

// Runs the message on this widget alone, without passing it up as SendMessage does. The handler
// works on a copy of the frame, so the caller's frame stays unchanged and a temporary can be
// passed.
float gcUIWidget::RunCommand(int message, const gcScriptFrame& frame) {
    gcEventParams params;
    MakeParams(params);
    gcScriptFrame copy = frame;
    return HandleMessage(message, params, copy);
}

float gcUIWidget::OnConfirm(gcScriptFrame& frame) {
    // A consuming widget reports 1.0 without running its confirm handler.
    return HasFlags(UIWF_CONSUMECONFIRM) ? 1.0f : RunCommand(MSG_CONFIRM, frame);
}
float gcUIWidget::OnBack(gcScriptFrame& frame) { return RunCommand(MSG_BACK, frame); }
float gcUIWidget::OnAButton(gcScriptFrame& frame) { return RunCommand(MSG_ABUTTON, frame); }
float gcUIWidget::OnBButton(gcScriptFrame& frame) { return RunCommand(MSG_ABUTTON + 1, frame); }
float gcUIWidget::OnXButton(gcScriptFrame& frame) { return RunCommand(MSG_ABUTTON + 2, frame); }
float gcUIWidget::OnYButton(gcScriptFrame& frame) { return RunCommand(MSG_ABUTTON + 3, frame); }
float gcUIWidget::OnLeftBumper(gcScriptFrame& frame) { return RunCommand(MSG_ABUTTON + 4, frame); }
float gcUIWidget::OnRightBumper(gcScriptFrame& frame) { return RunCommand(MSG_ABUTTON + 5, frame); }

// Returns 0 both when no handler ran and when a handler returned 0; callers that must tell these
// apart look at the handled mark in the params, as SendMessage does.
float gcUIWidget::HandleMessage(int message, gcEventParams& params, gcScriptFrame& frame) {
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    if (!entry.GetItemPair().GetValue()) return 0.0f;
    // Lives until the return, so the handler runs inside the scope of this widget's dialog and UI.
    // A widget without a dialog keeps the current UI.
    gcUIScope scope(m_pDialog ? m_pDialog->GetUI() : gcUIScope::GetUI(), m_pDialog);
    float result = 0.0f;
    return gcMessageHandler::HandleFirst(*m_pHandlers, entry, params, frame, result) ? result : 0.0f;
}

// Tries this widget first, then its group, and the dialog only when there is no group. The
// widget's own result is discarded once the message moves on.
float gcUIWidget::SendMessage(int message, gcScriptFrame& frame) {
    gcEventParams params;
    MakeParams(params);
    params.bHandled = false;
    const float result = HandleMessage(message, params, frame);
    if (params.bHandled) return result;
    if (gcUIWidgetGroup* group = GetGroup()) return group->SendMessage(message, frame);
    return m_pDialog ? m_pDialog->SendDialogMessage(message, frame) : result;
}

void gcUIWidget::MakeParams(gcEventParams& params) const {
    params = gcEventParams(const_cast<gcUIWidget*>(this));
    if (m_pDialog) {
        params.pParticipants[1] = m_pDialog->GetInitiator();
        params.pParticipants[2] = m_pDialog->GetParticipant();
    }
}

void gcUIWidget::HandlerName(int index, char* out, int size) const {
    const gcMessageHandler* handler =
        index >= 0 && index < m_pHandlers->GetSize() ? (*m_pHandlers)[index] : nullptr;
    const gcEnumerationEntry* entry = handler ? handler->m_Message.GetItem() : nullptr;
    cStrCopyN(out, entry ? entry->GetName() : "<none>", size);
}

void gcUIWidget::NotifyDialog(uint32_t oldFlags) {
    if (m_pDialog) m_pDialog->OnWidgetStateChanged(this, oldFlags, m_nFlags);
}

void gcUIWidget::SetEnabled(bool on) {
    if (HasFlags(UIWF_ENABLED) == on) return;
    SetFlag(UIWF_ENABLED, on);
    InvalidateLayout();
    // UpdateEnabled reads the widget's own bit, so that bit has to be set before this call.
    UpdateEnabled(true);
}

// The in-tree bit is the widget's own bit and the group's in-tree bit combined: an enabled widget
// in a disabled group ends up disabled. A group must therefore be updated before its children.
// Returns whether the bit changed.
bool gcUIWidget::UpdateEnabled(bool notify) {
    const gcUIWidgetGroup* group = GetGroup();
    const bool effective = HasFlags(UIWF_ENABLED) && (!group || group->HasFlags(UIWF_ENABLEDINTREE));
    if (effective == HasFlags(UIWF_ENABLEDINTREE)) return false;
    const uint32_t old = m_nFlags;
    SetFlag(UIWF_ENABLEDINTREE, effective);
    if (notify) NotifyDialog(old);
    return true;
}

void gcUIWidget::SetVisible(bool on) {
    if (HasFlags(UIWF_VISIBLE) == on) return;
    SetFlag(UIWF_VISIBLE, on);
    InvalidateLayout();
    UpdateVisible(true);
}

bool gcUIWidget::UpdateVisible(bool notify) {
    gcUIWidgetGroup* group = GetGroup();
    const bool effective = HasFlags(UIWF_VISIBLE) && (!group || group->HasFlags(UIWF_VISIBLEINTREE));
    if (effective == HasFlags(UIWF_VISIBLEINTREE)) return false;
    // Reached only on a real change, so the group's count of visible children moves once per
    // transition and stays balanced.
    if (group) group->CountVisibleChild(effective);
    const uint32_t old = m_nFlags;
    SetFlag(UIWF_VISIBLEINTREE, effective);
    // Runs after the bit is set, so the handler sees the new state, and before the dialog is told,
    // so the reported flags include what the handler changed.
    RunCommand(effective ? MSG_SHOWN : MSG_HIDDEN, gcScriptFrame());
    if (notify) NotifyDialog(old);
    return true;
}

// Gaining focus can be refused, but giving it up is not subject to the CanTakeFocus test, so a
// widget that has since been hidden or disabled can still lose it.
bool gcUIWidget::SetFocused(bool on, bool notify) {
    if (HasFlags(UIWF_FOCUSED) == on) return false;
    if (on && !CanTakeFocus()) return false;
    const uint32_t old = m_nFlags;
    SetFlag(UIWF_FOCUSED, on);
    RunCommand(on ? MSG_FOCUSED : MSG_UNFOCUSED, gcScriptFrame());
    if (notify) NotifyDialog(old);
    return true;
}

// Tests the in-tree bits, not the widget's own, so that hiding or disabling a group counts for its
// children too.
bool gcUIWidget::CanTakeFocus() const {
    return HasFlags(UIWF_FOCUSABLE | UIWF_ENABLEDINTREE | UIWF_VISIBLEINTREE);
}

bool gcUIWidget::IsHighlighted() const {
    if (!HasFlags(UIWF_FOCUSABLE)) return false;
    return HasFlags(UIWF_FOCUSED) || (!HasFlags(UIWF_NOPOINTER) && HasFlags(UIWF_POINTEROVER));
}

bool gcUIWidget::KeepsSpace() const {
    for (const gcUIWidget* widget = this; widget; widget = widget->GetGroup())
        if (widget->HasFlags(UIWF_KEEPSPACE)) return true;
    return false;
}

void gcUIWidget::SetFocusable(bool on, bool notify) {
    if (HasFlags(UIWF_FOCUSABLE) == on) return;
    const uint32_t old = m_nFlags;
    SetFlag(UIWF_FOCUSABLE, on);
    if (notify) NotifyDialog(old);
}

// Can be switched on only while the widget has the focus; switching it off works at any time.
void gcUIWidget::SetKeepDirections(bool on) {
    if (on && !HasFlags(UIWF_FOCUSED)) return;
    SetFlag(UIWF_KEEPDIRECTIONS, on);
}

// A group's size depends on its children, so the whole chain of groups is marked. Without that, a
// clean group would return its cached size and never reach the changed child.
void gcUIWidget::InvalidateLayout() {
    for (gcUIWidget* widget = this; widget; widget = widget->GetGroup())
        widget->SetFlag(UIWF_LAYOUTDIRTY, true);
}

uint32_t gcUIWidget::GetNeighbor(int direction) const {
    cASSERTEXPR((direction >= 0) && (direction < MAX_NEIGHBORS),
                "( neighbor >= 0 ) && ( neighbor < MAX_NEIGHBORS )", nullptr);
    // The range is tested again besides the assertion, so a bad direction yields 0, meaning no
    // neighbour, instead of reading outside the array.
    return direction >= 0 && direction < MAX_NEIGHBORS ? m_ahNeighbors[direction].GetValue() : 0;
}

// Handle 0 removes the link. Any other handle must already be known to the dialog, so the
// neighbour has to be added first; otherwise the old link stays.
void gcUIWidget::SetNeighbor(int direction, uint32_t handle) {
    cASSERTEXPR((direction >= 0) && (direction < MAX_NEIGHBORS),
                "( neighbor >= 0 ) && ( neighbor < MAX_NEIGHBORS )", nullptr);
    const bool known = !handle || (m_pDialog && m_pDialog->Get(handle) != nullptr);
    cASSERTEXPR(known, "!hNeighbor || ( GetDialog( )->Get( hNeighbor ) != NULL )", nullptr);
    if (direction >= 0 && direction < MAX_NEIGHBORS && known) m_ahNeighbors[direction] = Pair(handle);
}

gcUIWidget* gcUIWidget::GetNeighborWidget(int direction) const {
    const uint32_t handle = GetNeighbor(direction);
    return handle && m_pDialog ? m_pDialog->Get(handle) : nullptr;
}

const char* gcUIWidget::NeighborName(int direction) {
    return direction >= 0 && direction < MAX_NEIGHBORS ? NEIGHBOR_NAMES[direction] : "???";
}

void gcUIWidget::GetCell(int& row, int& column) const {
    row = column = -1;
    if (const gcUIWidgetGroup* group = GetGroup()) group->FindCell(this, row, column);
}

bool gcUIWidget::StepInCell(bool towardStart) {
    gcUIWidgetGroup* group = GetGroup();
    if (!group) return false;
    return group->StepInRing(this, towardStart);
}

void gcUIWidget::Unlink() {
    if (gcUIWidgetGroup* group = GetGroup()) group->RemoveWidget(this);
    if (m_pDialog) m_pDialog->ClearNeighborLinks(GetHandle());
}

// Finds the outermost group in an unbroken run of focusable groups. If the widget sits in A, A in
// B and B in C, with A and B focusable but C not, the result is B; with B as stop it is A. Without
// such a group the widget itself is returned if focusable, else null.
gcUIWidget* gcUIWidget::GetFocusTarget(const gcUIWidget* stop) {
    for (gcUIWidgetGroup* group = GetGroup(); group; group = group->GetGroup()) {
        const gcUIWidgetGroup* above = group->GetGroup();
        if (group->HasFlags(UIWF_FOCUSABLE) && (above == stop || !above || !above->HasFlags(UIWF_FOCUSABLE)))
            return group;
    }
    return HasFlags(UIWF_FOCUSABLE) ? this : nullptr;
}

void gcUIWidget::Layout(mVector2& outer, mVector2& content, uint32_t layoutFlags) {
    if (!HasFlags(UIWF_LAYOUTDIRTY) && !(layoutFlags & LAYOUT_FORCE)) {
        outer = m_vOuterSize;
        content = m_vContentSize;
        return;
    }
    content.Set(0.0f, 0.0f);
    // A hidden widget contributes no margins or frame unless it, or a group above it, keeps its
    // space or the caller forces the layout.
    const bool takesSpace = (layoutFlags & LAYOUT_FORCE) || HasFlags(UIWF_VISIBLEINTREE) || KeepsSpace();
    if (!(layoutFlags & LAYOUT_NOMARGINS) && takesSpace)
        outer.Set(float(m_nMarginLeft + m_nMarginRight), float(m_nMarginBottom + m_nMarginTop));
    else
        outer.Set(0.0f, 0.0f);
    const gcUISpriteArray* frame = GetFrameSprites();
    if (takesSpace && HasFlags(UIWF_FRAMED) && !(layoutFlags & LAYOUT_EMPTYCELL) && frame &&
        frame->GetSize()) {
        float widths[3], heights[3];
        // The inner size can be zero because only the outer columns and rows are added: borders of
        // 8 left and right and 6 top and bottom add 16 by 12.
        FrameMetrics(frame, mVector2(0.0f, 0.0f), widths, heights);
        outer += mVector2(widths[0] + widths[2], heights[0] + heights[2]);
    }
    if (!(layoutFlags & LAYOUT_EMPTYCELL)) AccumulateSize(outer, content, layoutFlags);
    // Rotation comes last, so margins and frame are part of the box that is turned.
    RotateSize(outer);
    RotateSize(content);
    m_vOuterSize = outer;
    m_vContentSize = content;
    SetFlag(UIWF_LAYOUTDIRTY, false);
}

// Replaces the size with the bounding box of the turned rectangle: 100 by 20 at 90 degrees becomes
// 20 by 100, and at 45 degrees about 85 by 85.
void gcUIWidget::RotateSize(mVector2& size) const {
    if (m_fRotation == 0.0f) return;
    const float radians = m_fRotation * 3.14159265358979f / 180.0f;
    const float c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    size.Set(size.x * c + size.y * s, size.x * s + size.y * c);
}

void gcUIWidget::AccumulateSize(mVector2&, mVector2&, uint32_t) {}

// Places the full box including margins in the parent, given as x, y, width and height, then
// strips the margins. An outer size of 120 by 50 with side margins of 10 and top and bottom
// margins of 5 leaves 100 by 40, shifted by (10, 5).
void gcUIWidget::ComputeRects(eCamera*, const mVector4& parent, uint32_t layoutFlags, mVector2& position,
                              mVector2& outerSize, mVector2& contentPosition, mVector2& contentSize) {
    mVector2 outer;
    Layout(outer, contentSize, layoutFlags);
    position = Place(parent, m_nAnchor, GetOffset(), outer);
    outerSize = outer;
    if (!(layoutFlags & LAYOUT_NOMARGINS)) {
        // The sprite plane has y up: the box inside the margins starts at the bottom margin.
        position += mVector2(m_nMarginLeft, m_nMarginBottom);
        // A hidden widget can have an outer size of zero while its margins are not, so the
        // difference is kept from going negative.
        outerSize.Set(std::max(0.0f, outer.x - m_nMarginLeft - m_nMarginRight),
                      std::max(0.0f, outer.y - m_nMarginBottom - m_nMarginTop));
    }
    contentPosition = position;
    const gcUISpriteArray* frame = GetFrameSprites();
    if (HasFlags(UIWF_FRAMED) && frame && frame->GetSize()) {
        float widths[3], heights[3];
        FrameMetrics(frame, contentSize, widths, heights);
        // Row 2 is the bottom of the frame, and with y up its height is what lifts the content.
        contentPosition += mVector2(widths[0], heights[2]);
    }
}

// Anchors 1 to 9 run from top left to bottom right; any other value returns the offset alone,
// ignoring the rectangle. For a 200 by 100 rectangle at the origin, a 40 by 20 box and anchor 6,
// column 2 and row 1 give (160, 40), plus the offset.
mVector2 gcUIWidget::Place(const mVector4& rect, int anchor, const mVector2& offset, const mVector2& box) {
    if (anchor <= 0 || anchor > 9) return offset;
    const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;
    const float x = rect.x + (rect.z - box.x) * 0.5f * float(column);
    // Row 0 of the keypad order is the top: the box's lower-left corner sits h - bh up.
    const float y = rect.y + (rect.w - box.y) * 0.5f * float(2 - row);
    return mVector2(x + offset.x, y + offset.y);
}

void gcUIWidget::HitTest(const mVector4& rect) {
    m_vScreenPos.Set(rect.x, rect.y);
    bool over = false;
    gcUI* ui = m_pDialog ? m_pDialog->GetUI() : nullptr;
    // A non-null UI implies a dialog, so the dialog needs no separate test in this condition.
    if (!HasFlags(UIWF_NOPOINTER) && ui && ui->IsPointerActive() && m_pDialog->PointerEnabled()) {
        const auto inside = [&rect](const mVector2& p) {
            return p.x >= rect.x && p.x <= rect.x + rect.z && p.y >= rect.y && p.y <= rect.y + rect.w;
        };
        const auto take = [&](gcUIPointer& pointer, const mVector2& p) {
            // Overwrites an earlier candidate, so of overlapping widgets the last one tested wins,
            // though the pointer-over bit can be set on several.
            pointer.m_pCandidate = this;
            pointer.m_vRelative.Set(p.x - rect.x, p.y - rect.y);
            over = true;
        };
        if (gcUI::IsMouseInWindow() && inside(ui->GetMousePointer()))
            take(m_pDialog->GetMousePointer(), ui->GetMousePointer());
        const int user = m_pDialog->GetUser();
        // A negative user accepts every pad; otherwise only the pad with that number counts.
        for (int pad = 0; pad < gcUI::MAX_PADS; ++pad)
            if ((user < 0 || user == pad) && gcUI::HasPadPointer(pad) && inside(ui->GetPadPointer(pad)))
                take(m_pDialog->GetPadPointer(pad), ui->GetPadPointer(pad));
    }
    SetFlag(UIWF_POINTEROVER, over);
}

void gcUIWidget::SetEffect(int kind) {
    m_nEffectClock = 0;
    m_nEffect = static_cast<uint8_t>(kind);
    // Settling takes a single step at once and is then inactive, so Update does not continue it.
    if (kind == EFFECT_SETTLE) {
        RunEffect(cTime());
        SetFlag(UIWF_EFFECTACTIVE, false);
        return;
    }
    for (gcUIWidgetGroup* group = GetGroup(); group; group = group->GetGroup()) group->MarkChildEffect();
    SetFlag(UIWF_EFFECTACTIVE, true);
    // The pop-out needs a known start, normal size and full opacity; the fade-out resets opacity
    // only and keeps the current scale.
    if (kind == EFFECT_POPOUT) SetScale(1.0f);
    if (kind == EFFECT_POPOUT || kind == EFFECT_FADEOUT) SetOpacity(1.0f);
}

// The clock wraps at the period and drives a target between 0.85 and 1.15. At a quarter of the
// period the target is 1.15, and from a scale of 1.0 the blend moves to 1.03, so the visible scale
// lags behind the sine.
void gcUIWidget::RunPulse(cTime elapsed) {
    m_nEffectClock = static_cast<uint16_t>((m_nEffectClock + elapsed.GetTicks()) % EFFECT_PERIOD);
    const float angle = m_nEffectClock / float(EFFECT_PERIOD) * 2.0f * 3.14159265358979f;
    SetScale(Blend(GetScale(), 1.0f + 0.15f * std::sin(angle)));
}

void gcUIWidget::RunEffect(cTime elapsed) {
    const float opacity = m_nOpacity / 255.0f;
    switch (m_nEffect) {
        case EFFECT_SETTLE:
            if (m_nOpacity2 != 255)
                SetOpacity2(Blend(m_nOpacity2 / 255.0f, 1.0f));
            else if (m_nScale == 2048)
                SetFlag(UIWF_EFFECTACTIVE, false);
            else
                SetScale(Blend(GetScale(), 1.0f));
            break;
        case EFFECT_PULSE:
            RunPulse(elapsed);
            break;
        case EFFECT_FOCUSPULSE:
            // Checked on each step: when the highlight or dialog focus is lost, clock and scale
            // stay where they are until the pulse resumes.
            if (IsHighlighted() && m_pDialog && m_pDialog->IsFocusedDialog() && !HasFlags(UIWF_STEADY))
                RunPulse(elapsed);
            break;
        case EFFECT_POPOUT:
            SetScale(Blend(GetScale(), 2.0f));
            SetOpacity(Blend(opacity, 0.0f));
            if (std::fabs(GetScale() - 2.0f) < 0.01f) {
                // Settling may itself move the scale one step, so the final scale and opacity must
                // be written after it. The widget ends at normal size but fully transparent.
                SetEffect(EFFECT_SETTLE);
                SetScale(1.0f);
                SetOpacity(0.0f);
            }
            break;
        case EFFECT_FADEOUT:
            SetOpacity(Blend(opacity, 0.0f));
            // With 255 as full opacity this holds from a value of 2 down, since 3 / 255 is still
            // about 0.012.
            if (m_nOpacity / 255.0f < 0.01f) {
                SetEffect(EFFECT_SETTLE);
                SetOpacity(0.0f);
            }
            break;
        default:
            break;
    }
}

// Values outside 0 to 1 are clamped and NaN becomes 0. The fraction is cut off, not rounded, so
// 0.5 gives 127.
uint8_t gcUIWidget::OpacityByte(float opacity) {
    const float clamped = opacity > 1.0f ? 1.0f : (opacity > 0.0f ? opacity : 0.0f);
    return static_cast<uint8_t>(clamped * 255.0f);
}

// Stored as 16-bit fixed point with 2048 as 1.0, which limits the scale to just under 32. Negative
// values and NaN become 0.
void gcUIWidget::SetScale(float scale) {
    const float rounded = std::round(scale * 2048.0f);
    m_nScale = !(rounded > 0.0f) ? 0 : (rounded > 65535.0f ? 65535 : static_cast<uint16_t>(rounded));
    InvalidateLayout();
}

void gcUIWidget::SetRotation(float degrees) {
    m_fRotation = degrees;
    InvalidateLayout();
}

// Stored in steps of 1/32, so 10.25 becomes 328; beyond roughly 1024 either way the value sticks
// at the limit.
void gcUIWidget::SetOffset(const mVector2& offset) {
    m_nOffsetX = Saturate16(offset.x * 32.0f);
    m_nOffsetY = Saturate16(offset.y * 32.0f);
    InvalidateLayout();
}

void gcUIWidget::SetMargins(int left, int bottom, int right, int top) {
    m_nMarginLeft = Saturate16(float(left));
    m_nMarginBottom = Saturate16(float(bottom));
    m_nMarginRight = Saturate16(float(right));
    m_nMarginTop = Saturate16(float(top));
    InvalidateLayout();
}

void gcUIWidget::DrawMaterial(eCamera* camera, cHandleT<eSpriteMtl> material, const mVector4& rect,
                              float opacity) {
    if (!(opacity > 0.0f) || !material.Get()) return;
    eSprite quad;
    quad.m_hMaterial = material;
    const mVector2 size(rect.z, rect.w);
    quad.m_vSize = size;
    mMatrix4 transform;
    eSprite::BuildTransform(mVector2(rect.x, rect.y), size, 0.0f, 1.0f, nullptr, &transform);
    quad.Draw(camera, transform, &size, opacity, 1.0f);
}

eSprite* gcUIWidget::GetSprite(const gcUISpriteArray* sprites, int index) {
    if (!sprites || index < 0 || index >= sprites->GetSize()) return nullptr;
    return (*sprites)[index].Get();
}

// Sprites are indexed as 3 * row + column with row 0 at the top. A column is as wide as its widest
// sprite and a row as high as its tallest; missing sprites count as zero.
void gcUIWidget::FrameMetrics(const gcUISpriteArray* sprites, const mVector2& inner, float widths[3],
                              float heights[3]) {
    for (int i = 0; i < 3; ++i) widths[i] = heights[i] = 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (const eSprite* sprite = GetSprite(sprites, 3 * row + column)) {
                widths[column] = std::max(widths[column], sprite->m_vSize.x);
                heights[row] = std::max(heights[row], sprite->m_vSize.y);
            }
    // The middle column and row stretch to the content, replacing the size of their sprites: side
    // sprites 8 wide around 100 of content give 8, 100, 8.
    widths[1] = inner.x;
    heights[1] = inner.y;
}

// Draws the nine pieces row by row from the top edge downwards. Scale and rotation turn the frame
// as a whole about the centre of the outer rectangle.
void gcUIWidget::DrawFrame(eCamera* camera, const mVector4& outer, const mVector4& inner,
                           const gcUISpriteArray* sprites, float opacity, float scale, float rotation,
                           bool tileEdges) {
    cASSERTEXPR(opacity > 0.0f, "fOpacity > 0.0f", nullptr);
    cASSERTEXPR(scale > 0.0f, "fScale > 0.0f", nullptr);
    if (!(opacity > 0.0f) || !(scale > 0.0f) || !sprites || !sprites->GetSize()) return;
    float widths[3], heights[3];
    FrameMetrics(sprites, mVector2(inner.z, inner.w), widths, heights);
    const mVector2 centre(outer.x + outer.z * 0.5f, outer.y + outer.w * 0.5f);
    const bool turned = scale != 1.0f || rotation != 0.0f;
    float top = outer.y + outer.w;
    for (int row = 0; row < 3; ++row) {
        top -= heights[row];
        float x = outer.x;
        for (int column = 0; column < 3; ++column) {
            eSprite* sprite = GetSprite(sprites, 3 * row + column);
            const mVector2 size(widths[column], heights[row]);
            if (sprite && size.x > 0.0f && size.y > 0.0f) {
                const mVector2 position(x, top);
                // The pivot is the frame's centre relative to the centre of this piece, so the
                // pieces stay joined when turned. With a frame 116 wide, a left piece of width 8
                // gets a pivot x of 58 - 4 = 54.
                const mVector2 pivot(centre.x - (x + size.x * 0.5f), centre.y - (top + size.y * 0.5f));
                mMatrix4 transform;
                eSprite::BuildTransform(position, size, rotation, scale, turned ? &pivot : nullptr,
                                        &transform);
                // True for the four edges and the middle piece; the corners keep their size and
                // are never tiled.
                if (tileEdges && (row == 1 || column == 1))
                    sprite->DrawTiled(camera, transform, &size, opacity, 1.0f);
                else
                    sprite->Draw(camera, transform, &size, opacity, 1.0f);
            }
            // Advances even when the sprite is missing, so the next piece still lands in its own
            // column.
            x += widths[column];
        }
    }
}

// Converts from y up around the centre to y down from the viewport's corner, then clips. In an 800
// by 600 viewport at the origin, the rectangle (-100, -50, 200, 100) becomes (300, 250, 200, 100).
// Without a camera the result is all zero.
void gcUIWidget::ProjectClipRect(eCamera* camera, const mVector4& rect, mVector4& out) {
    // The interface draws in an orthographic plane of one unit per pixel centred on the viewport.
    eViewport viewport{};
    if (camera) viewport = camera->GetViewport();
    const float width = float(viewport.nWidth), height = float(viewport.nHeight);
    const float cx = viewport.nX + width * 0.5f, cy = viewport.nY + height * 0.5f;
    float left = cx + rect.x, right = cx + rect.x + rect.z;
    float top = cy - (rect.y + rect.w), bottom = cy - rect.y;
    left = std::clamp(left, float(viewport.nX), float(viewport.nX) + width);
    // Using the clamped left edge as the lower bound keeps the width from going negative: a
    // rectangle wholly off screen comes out empty.
    right = std::clamp(right, left, float(viewport.nX) + width);
    top = std::clamp(top, float(viewport.nY), float(viewport.nY) + height);
    bottom = std::clamp(bottom, top, float(viewport.nY) + height);
    out.Set(left, top, right - left, bottom - top);
}
