/*
 * Runs one dialog from loading and spawning through showing, updating, drawing and hiding. A
 * template is read through the record, and Spawn makes a live instance of it with CopyFrom.
 * Widgets are found through a slot table, where the low bits of a handle give the slot. Show, Hide
 * and the transition steps share the state bits and m_fTransition, which stands at 0 for hidden
 * and 1 for shown; DrawInto and Layout turn it into opacity, scale or position. Handlers can run
 * inside these calls, so several methods save pointers first or test the state again afterwards.
 */
#include "gcgamecore/gcui/gcuidialog.h"

#include <algorithm>

#include <cmath>
#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cblockallocation.h"
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cobjectid.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "gcgamecore/gcui/gcuishowsettings.h"

// The order of the entries matters: the flags come before the frame sprites, whose presence
// depends on them, and the control count comes before the root, whose widgets need their slots. A
// read hook and its write hook must stay at the same place in the list.
cCLASS_NOCOPY(
    gcUIDialog, "Dialog", 129,
    cRecord<gcUIDialog, cObject, gcUIDialog::VERSION, gcUIDialog::OLDEST, cOnRead<&gcUIDialog::ReadBegin>,
            cField<&gcUIDialog::m_nFlags>, cField<&gcUIDialog::m_nMaxInstances, 10>,
            cOnRead<&gcUIDialog::ReadControlCount>,
#if !defined(KG_FINAL)
            cOnWrite<&gcUIDialog::WriteControlCount>,
#endif
            cField<&gcUIDialog::m_hInitialFocus>,
#if !defined(KG_FINAL)
            cOnWrite<&gcUIDialog::WriteRoot>,
#endif
            cOnRead<&gcUIDialog::ReadRoot>, cField<&gcUIDialog::m_nTileRows>,
            cField<&gcUIDialog::m_nTileCols>, cField<&gcUIDialog::m_TileSprites>,
#if !defined(KG_FINAL)
            cOnWrite<&gcUIDialog::WriteFrameSprites>,
#endif
            cOnRead<&gcUIDialog::ReadFrameSprites>, cField<&gcUIDialog::m_WidgetFrameSprites>,
            cField<&gcUIDialog::m_nAnchor>, cField<&gcUIDialog::m_vOffset>, cField<&gcUIDialog::m_vSize>,
            cField<&gcUIDialog::m_hBackground>, cField<&gcUIDialog::m_fBackgroundOpacity>,
            cField<&gcUIDialog::m_Handlers>, cField<&gcUIDialog::m_nTransition, 8>,
            cField<&gcUIDialog::m_TransitionTime, 8>, cField<&gcUIDialog::m_vSlideFrom, 8>,
            cField<&gcUIDialog::m_vSlideTo, 8>, cField<&gcUIDialog::m_hTransitionMaterial, 9>,
            cField<&gcUIDialog::m_nSpawnSize>, cOnRead<&gcUIDialog::ReadDone>>);
cCLASS_FOREACH(gcUIDialog);
cCLASS_STARTUP(gcUIDialogGroup);

gcUIDialog::gcUIDialog(cBase* owner) : cObject(owner) { m_Root.SetFlag(gcUIWidget::UIWF_VISIBLE, false); }

// The manager is told first, while the widgets still exist. Clearing the root then deals with the
// tree, and widgets still in the table lose their dialog pointer, so that they do not reach back
// into a dialog that is gone.
gcUIDialog::~gcUIDialog() {
    if (!IsSpawned() && m_pUI) m_pUI->CloseDialog(this);
    if (m_pUI) m_pUI->RemoveDialog(this, false);
    m_Root.ClearAll(false);
    for (int i = 0; i < m_nControls; ++i)
        if (m_pControls[i]) m_pControls[i]->m_pDialog = nullptr;
    FreeControls();
}

// Frees the array of pointers and not the widgets, so callers must clear the tree or detach the
// widgets first.
void gcUIDialog::FreeControls() {
    delete[] m_pControls;
    m_pControls = nullptr;
    m_nControls = 0;
}

// -- Record --

void gcUIDialog::ReadBegin() {
    // Reading over a used dialog starts from an empty tree and table. The six fields reset below
    // are the ones that carry an extra number in the record; another such field needs its default
    // set here too.
    m_Root.ClearAll(false);
    FreeControls();
    // Fields that older files lack read as their defaults.
    m_nMaxInstances = 1;
    m_nTransition = TRANSITION_NONE;
    m_TransitionTime.Set(nullptr);
    m_hTransitionMaterial = cHandleT<eSpriteMtl>();
    m_vSlideFrom.Set(0.0f, 0.0f);
    m_vSlideTo.Set(0.0f, 0.0f);
}

#if !defined(KG_FINAL)
void gcUIDialog::WriteControlCount(cWriteBlock& block) const { block.WriteInt(m_nControls); }

void gcUIDialog::WriteFrameSprites(cWriteBlock& block) const {
    // ReadFrameSprites makes the same test on the same flag. If the two differed, the fields that
    // follow would be read from the wrong place.
    if (HasFlags(DLGF_FRAME)) m_FrameSprites.Write(block);
}
#endif

void gcUIDialog::ReadControlCount(cReadBlock& block) {
    const int32_t count = block.ReadInt();
    // The count comes from the file and sizes an allocation, so it is checked first. A bad value
    // fails the block and leaves the table empty, as ReadBegin made it.
    if (count < 0 || count > MAX_CONTROLS) {
        cLogError("Dialog [%s]: control count [%d] outside 0..%d.", GetName(), count, MAX_CONTROLS);
        block.FailBlock();
        return;
    }
    SetNumControls(count);
}

#if !defined(KG_FINAL)
void gcUIDialog::WriteRoot(cFile& file) const { m_Root.Write(file); }
#endif

void gcUIDialog::ReadRoot(cReadBlock& block) {
    // A root that fails to read fails the dialog: its widgets may be missing.
    if (!block.HasFailed() && !m_Root.Read(block.GetFile(), cMemPool::GetPool(this))) block.FailBlock();
    ReadRootDone();
}

void gcUIDialog::ReadRootDone() {
    // The root stays hidden, and is no control, until the dialog is shown.
    m_Root.SetHandle(0);
    m_Root.SetFlag(gcUIWidget::UIWF_VISIBLE, false);
}

void gcUIDialog::ReadFrameSprites(cReadBlock& block) {
    if (HasFlags(DLGF_FRAME))
        m_FrameSprites.Read(block);
    else
        m_FrameSprites.SetSize(0, cHandleT<eSprite>());
}

void gcUIDialog::ReadDone() { Initialize(cMemPool::GetPool(this), false); }

// Makes this dialog a copy of another one, replacing its widgets. A source of another type, or the
// dialog itself, changes nothing. The running state, such as the transition progress, the
// parameters and the show and hide actions, is not copied here.
void gcUIDialog::CopyFrom(const cBase* source) {
    const auto* dialog = DynamicCast<gcUIDialog>(source);
    if (!dialog || dialog == this) return;
    cObject::CopyFrom(source);
    m_Root.ClearAll(false);
    FreeControls();
    // The table gets its full size before the root is copied below, because ReplaceControl refuses
    // a handle whose slot lies outside the table.
    SetNumControls(dialog->m_nControls);
    m_nSpawnSize = dialog->m_nSpawnSize;
    m_nFlags = dialog->m_nFlags;
    m_nMaxInstances = dialog->m_nMaxInstances;
    m_fOpacity = dialog->m_fOpacity;
    m_nAnchor = dialog->m_nAnchor;
    m_vOffset = dialog->m_vOffset;
    m_vSize = dialog->m_vSize;
    m_nTileRows = dialog->m_nTileRows;
    m_nTileCols = dialog->m_nTileCols;
    m_TileSprites = dialog->m_TileSprites;
    m_FrameSprites = dialog->m_FrameSprites;
    m_WidgetFrameSprites = dialog->m_WidgetFrameSprites;
    // A spawned instance points at the source's handlers and does not copy them, so the source
    // must outlive it. A dialog that is not spawned gets handlers of its own. Spawn relies on this
    // and sets DLGS_SPAWNED before it copies.
    if (IsSpawned()) {
        m_pHandlers = dialog->m_pHandlers;
        m_nFlags &= ~DLGF_TEMPLATE;
    } else {
        m_Handlers = *dialog->m_pHandlers;
        m_pHandlers = &m_Handlers;
    }
    m_Root.CopyFrom(&dialog->m_Root);
    // The root is not in the control table, so it must not keep a handle taken over from the
    // source.
    m_Root.SetHandle(0);
    m_hInitialFocus = dialog->m_hInitialFocus;
    m_hFocus = dialog->m_hFocus;
    m_hBackground = dialog->m_hBackground;
    m_fBackgroundOpacity = dialog->m_fBackgroundOpacity;
    m_nTransition = dialog->m_nTransition;
    m_vSlideFrom = dialog->m_vSlideFrom;
    m_vSlideTo = dialog->m_vSlideTo;
    m_TransitionTime = dialog->m_TransitionTime;
    m_hTransitionMaterial = dialog->m_hTransitionMaterial;
}

// -- Control table --

gcUIWidget* gcUIDialog::FindWidget(uint32_t handle, int offset) const {
    if (handle == 0) return nullptr;
    const int index = static_cast<int>(handle & WidgetPair::MAX_INDEX);
    // The whole handle has to match and not just its slot, so a handle that differs from the one
    // now in the slot finds nothing.
    if (index >= m_nControls || !m_pControls[index] || m_pControls[index]->GetHandle() != handle)
        return nullptr;
    // The offset moves through table slots, not through the widget tree: slot 3 with offset 2
    // gives slot 5, which may be empty. A place outside the table gives null.
    const int place = index + offset;
    return place >= 0 && place < m_nControls ? m_pControls[place] : nullptr;
}

gcUIWidget* gcUIDialog::Get(uint32_t handle) const { return FindWidget(handle, 0); }

gcUIWidget* gcUIDialog::GetSubItem(WidgetPair widget, int offset) const {
    return FindWidget(widget.GetValue(), offset);
}

gcUIWidgetRef gcUIDialog::GetSubHandle(WidgetPair widget, int offset) const {
    const gcUIWidget* found = GetSubItem(widget, offset);
    return gcUIWidgetRef(this, found ? WidgetPair(found->GetHandle()) : WidgetPair());
}

// Grows or shrinks the slot table and keeps the widgets in the slots that remain. New slots start
// as null. Widgets in dropped slots are deleted, so a shrink is destructive unless those slots are
// empty, as ShrinkControls makes sure.
void gcUIDialog::SetNumControls(int n) {
    cASSERTEXPR(n >= 0, "nControls >= 0", nullptr);
    if (n < 0 || n == m_nControls) return;
    gcUIWidget** controls = n ? new gcUIWidget*[size_t(n)]() : nullptr;
    const int kept = std::min(n, m_nControls);
    for (int i = 0; i < kept; ++i) controls[i] = m_pControls[i];
    gcUIWidget** old = m_pControls;
    const int oldCount = m_nControls;
    // The new table is in place before the dropped widgets are deleted, so a call back into the
    // dialog during a delete, such as ForgetControl, does not meet the old array.
    m_pControls = controls;
    m_nControls = n;
    for (int i = kept; i < oldCount; ++i)
        if (gcUIWidget* widget = old[i]) {
            ForgetPointers(widget);
            widget->Unlink();
            widget->m_pDialog = nullptr;
            delete widget;
        }
    delete[] old;
}

// Registers a widget in the first empty slot, or in a new one at the end, and gives it a handle
// for that slot. A widget that already has a handle is not registered again; it gets its present
// handle back.
uint32_t gcUIDialog::AddControl(gcUIWidget* widget) {
    if (!widget) return 0;
    cASSERTEXPR(!widget->GetHandle(), "!pControl->GetHandle( )", nullptr);
    if (widget->GetHandle()) return widget->GetHandle();
    int slot = 0;
    while (slot < m_nControls && m_pControls[slot]) ++slot;
    if (slot > MAX_CONTROLS) return 0;
    if (slot == m_nControls) SetNumControls(m_nControls + 1);
    m_pControls[slot] = widget;
    widget->m_pDialog = this;
    WidgetPair pair;
    widget->SetHandle(pair.Set(static_cast<uint32_t>(slot)));
    return widget->GetHandle();
}

// Puts a widget that already carries a handle into the slot which that handle names, deleting the
// previous holder. On false nothing was stored, and the widget still belongs to the caller.
bool gcUIDialog::ReplaceControl(gcUIWidget* widget) {
    cASSERTEXPR(m_pControls != nullptr, "m_pControls != NULL", nullptr);
    const uint32_t handle = widget ? widget->GetHandle() : 0;
    const int index = static_cast<int>(handle & WidgetPair::MAX_INDEX);
    gcUIWidget* old = handle && index < m_nControls ? m_pControls[index] : nullptr;
    // A widget still in a group's ring cannot be deleted here: two widgets of one handle.
    const bool taken = old && old != widget && old->GetOwner() && old->GetOwner() != this;
    if (!m_pControls || !handle || index >= m_nControls || taken) {
        cLogError("Invalid UI control index while replacing/copying.");
        return false;
    }
    if (old && old != widget) {
        // The pointers drop the old widget before it is deleted, or they would go on holding a
        // dead hover or press target.
        ForgetPointers(old);
        old->m_pDialog = nullptr;
        delete old;
    }
    m_pControls[index] = widget;
    widget->m_pDialog = this;
    return true;
}

// Takes a widget out of the tree, the focus and the table before deleting it. An unknown handle
// does nothing. The slot becomes empty but later widgets keep their places, so their handles stay
// valid.
void gcUIDialog::RemoveControl(uint32_t handle) {
    gcUIWidget* widget = Get(handle);
    if (!widget) return;
    widget->Unlink();
    if (m_hFocus.GetValue() == handle) m_hFocus = WidgetPair();
    m_pControls[handle & WidgetPair::MAX_INDEX] = nullptr;
    ForgetPointers(widget);
    // A group empties itself while it still has its dialog, which is cut off just below.
    if (auto* group = DynamicCast<gcUIWidgetGroup>(widget)) group->ClearAll(true);
    widget->m_pDialog = nullptr;
    delete widget;
    ShrinkControls();
}

// Drops empty slots at the end only. With slots A, null, B, null the table shrinks to three, since
// moving B would break its handle.
void gcUIDialog::ShrinkControls() {
    int used = m_nControls;
    while (used > 0 && !m_pControls[used - 1]) --used;
    SetNumControls(used);
}

uint32_t gcUIDialog::CreateControl(const cType* type) {
    cBase* object = type ? type->New(cMemPool::GetPool(this), this) : nullptr;
    // An object of a type that is not a widget is deleted again, and the caller gets handle 0.
    auto* widget = DynamicCast<gcUIWidget>(object);
    if (!widget) {
        delete object;
        return 0;
    }
    return AddControl(widget);
}

gcUIWidget* gcUIDialog::GetControl(int index) const {
    cASSERTEXPR((index >= 0) && (index < m_nControls), "( nControl >= 0 ) && ( nControl < m_nControls )",
                nullptr);
    return index >= 0 && index < m_nControls ? m_pControls[index] : nullptr;
}

// Returns the full number of matches, even above max: five matches with max 3 write three handles
// and return 5. A null out therefore just counts.
int gcUIDialog::GetControlsOfType(const cType* type, uint32_t* out, int max) const {
    int count = 0;
    for (int i = 0; i < m_nControls; ++i)
        if (m_pControls[i] && m_pControls[i]->IsA(type)) {
            if (out && count < max) out[count] = m_pControls[i]->GetHandle();
            ++count;
        }
    return count;
}

gcUIWidget* gcUIDialog::FindControl(uint32_t mask) const {
    for (int i = 0; i < m_nControls; ++i)
        if (m_pControls[i] && m_pControls[i]->HasFlags(mask)) return m_pControls[i];
    return nullptr;
}

bool gcUIDialog::IsControlHandle(uint32_t handle) const {
    const gcUIDialog* instance = GetInstance();
    return instance && instance->Get(handle) != nullptr;
}

// Removes links to one widget from the neighbours of the widgets in the table. Handle 0 is refused
// early because it would match the empty links.
void gcUIDialog::ClearNeighborLinks(uint32_t handle) {
    if (!handle) return;
    for (int i = 0; i < m_nControls; ++i)
        if (gcUIWidget* widget = m_pControls[i])
            for (int d = 0; d < gcUIWidget::MAX_NEIGHBORS; ++d)
                if (widget->m_ahNeighbors[d].GetValue() == handle) widget->ClearNeighbor(d);
}

void gcUIDialog::ForgetPointers(const gcUIWidget* widget) {
    m_MousePointer.Forget(widget);
    for (gcUIPointer& pointer : m_PadPointers) pointer.Forget(widget);
}

void gcUIDialog::ForgetControl(const gcUIWidget* widget) {
    ForgetPointers(widget);
    const int index = static_cast<int>(widget->GetHandle() & WidgetPair::MAX_INDEX);
    // The slot is cleared only if it still holds this very widget; by now it may belong to a
    // replacement with the same handle.
    if (widget->GetHandle() && index < m_nControls && m_pControls[index] == widget)
        m_pControls[index] = nullptr;
}

// -- Widgets, messages and state --

const gcUIDialog* gcUIDialog::GetInstance() const {
    // A template has no live focus or pointer of its own, so queries made on it go to its instance
    // in the manager of the current scope, or else in the global one. The result can be null when
    // no instance exists.
    if (!IsDataDialog()) return this;
    gcUI* ui = gcUIScope::GetUI() ? gcUIScope::GetUI() : &gcUI::GetGlobal();
    return ui->GetDialogInstance(this);
}

gcUIWidget* gcUIDialog::GetFocusedWidget() const {
    const gcUIDialog* instance = GetInstance();
    return instance ? instance->Get(instance->m_hFocus.GetValue()) : nullptr;
}

gcUIWidget* gcUIDialog::GetMouseOverWidget() const {
    const gcUIDialog* instance = GetInstance();
    return instance ? instance->m_MousePointer.m_pHovered : nullptr;
}

cBase* gcUIDialog::GetInitiator() const { return m_hInitiator.Get(); }
cBase* gcUIDialog::GetParticipant() const { return m_hParticipant.Get(); }

void gcUIDialog::MakeParams(gcEventParams& params) const {
    params = gcEventParams(const_cast<gcUIDialog*>(this), GetInitiator());
    params.pParticipants[2] = GetParticipant();
}

// Runs the first handler that takes the message and returns its result. An unknown message and a
// message without a handler both give 0, so callers cannot tell these from a handler that returned
// 0.
float gcUIDialog::HandleMessage(int message, gcEventParams& params, gcScriptFrame& frame) {
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    if (!entry.GetItemPair().GetValue()) return 0.0f;
    gcUIScope scope(m_pUI ? m_pUI : gcUIScope::GetUI(), this);
    float result = 0.0f;
    return gcMessageHandler::HandleFirst(*m_pHandlers, entry, params, frame, result) ? result : 0.0f;
}

float gcUIDialog::SendDialogMessage(int message, gcScriptFrame& frame) {
    gcEventParams params;
    MakeParams(params);
    // Handlers work on a copy of the frame, so what they change does not reach the caller or the
    // next message sent with the same frame.
    gcScriptFrame copy = frame;
    return HandleMessage(message, params, copy);
}

bool gcUIDialog::HasHandler(int message) const {
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    if (!entry.GetItemPair().GetValue()) return false;
    return gcMessageHandler::HasActive(*m_pHandlers, entry);
}

bool gcUIDialog::IsFocusedDialog() const { return m_pUI && m_pUI->GetFocusedDialog() == this; }

bool gcUIDialog::PausesGame() const {
    if (!HasFlags(DLGF_PAUSEGAME)) return false;
    // DLGF_NETNOPAUSE lifts the pause only in a net game that allows connections; a net game with
    // a maximum of 0 still pauses.
    return !HasFlags(DLGF_NETNOPAUSE) || !(gcNetGame::IsNetGame() && gcNetGame::GetMaxConnections() > 0);
}

void gcUIDialog::Update(cTime dt) {
    ++m_nUpdates;
    gcUIScope scope(m_pUI ? m_pUI : gcUIScope::GetUI(), this);
    m_nUser = ComputeUser();
    // This step can finish a hide and take the dialog away from its manager, so the manager and
    // the hiding state are tested after it.
    UpdateTransition(dt);
    if (!m_pUI || HasState(DLGS_HIDING)) return;
    // A dialog of another manager yields the input to a global dialog that pauses the game.
    const gcUIDialog* global = m_pUI != &gcUI::GetGlobal() ? gcUI::GetGlobal().GetFocusedDialog() : nullptr;
    const bool input = IsFocusedDialog() && !(global && global->HasFlags(DLGF_PAUSEGAME));
    if (input) {
        // With input, the widgets update after it and see its effects in the same frame. If the
        // input hides the dialog, UpdateWidgets notices and returns.
        HandleInput(dt);
        UpdateWidgets(dt);
    } else {
        UpdateWidgets(dt);
        ProcessPointers(true);
    }
    m_tShown += dt.GetTicks();
}

void gcUIDialog::UpdateWidgets(cTime elapsed) {
    // DLGS_UPDATING stops nested updates: an update handler that leads to OnShown or OnFocusGained
    // would otherwise start a second pass over the tree from inside the first.
    if (HasState(DLGS_HIDING) || HasState(DLGS_UPDATING)) return;
    SetState(DLGS_UPDATING, true);
    gcScriptFrame frame(m_tShown.GetSeconds());
    SendDialogMessage(gcUIWidget::MSG_UPDATE, frame);
    m_Root.Update(elapsed, frame);
    SetState(DLGS_UPDATING, false);
}

// -- Drawing --

bool gcUIDialog::IsDrawn() const {
    // Tells whether there is something to draw. The control table is flat, so a widget counts by
    // its own visible flag, whatever its parents' flags are.
    if (HasFlags(DLGF_HIDDEN)) return false;
    if ((HasFlags(DLGF_BACKGROUND) && m_hBackground.Get()) || (m_nTileRows && m_nTileCols)) return true;
    if (HasFlags(DLGF_FRAME) && m_FrameSprites.GetSize()) return true;
    for (int i = 0; i < m_nControls; ++i)
        if (m_pControls[i] && m_pControls[i]->HasFlags(gcUIWidget::UIWF_VISIBLE)) return true;
    return false;
}

void gcUIDialog::DrawInto(eCamera* camera, const mVector4& surface, uint32_t drawFlags) {
    if (HasFlags(DLGF_HIDDEN)) return;
    // An opacity or scale transition multiplies into the dialog's own value: opacity 0.8 at
    // progress 0.5 draws at 0.4.
    const float opacity = m_fOpacity * (m_nActiveTransition == TRANSITION_OPACITY ? m_fTransition : 1.0f);
    const float scale = m_nActiveTransition == TRANSITION_SCALE ? m_fTransition : 1.0f;
    if (!(opacity > 0.0f) || !(scale > 0.0f)) return;
    if (m_pUI && PointerEnabled()) {
        const int user = GetUser();
        if (user >= 0 && user < MAX_PADS && gcUI::HasPadPointer(user))
            m_vPointer = m_pUI->GetPadPointer(user);
        else if (gcUI::IsMouseInWindow())
            m_vPointer = m_pUI->GetMousePointer();
    }
    // The background covers the whole surface and is drawn first, before the layout that places
    // the dialog's box.
    DrawBackground(camera, surface);
    mVector4 box, content;
    // The layout is measured again at each draw, so changes to text or sprites since the last
    // frame are taken in.
    Layout(camera, surface, drawFlags | gcUIWidget::LAYOUT_REMEASURE, box, content);
    DrawTiles(camera, box, opacity, scale);
    if (HasFlags(DLGF_FRAME))
        gcUIWidget::DrawFrame(camera, box, content, &m_FrameSprites, opacity, scale, 0.0f,
                              HasFlags(DLGF_TILEFRAME));
    // The root is skipped when the content lies fully outside the surface, as it can during a
    // slide. Rectangles that just touch still count as overlapping.
    const bool overlaps = content.x + content.z >= surface.x && surface.x + surface.z >= content.x &&
                          content.y + content.w >= surface.y && surface.y + surface.w >= content.y;
    if (overlaps) m_Root.Draw(camera, content, surface, opacity, scale, 0.0f, drawFlags);
}

void gcUIDialog::DrawBackground(eCamera* camera, const mVector4& surface) const {
    if (!HasFlags(DLGF_BACKGROUND)) return;
    // The background fades with the progress of whichever transition is active, slides and scales
    // included: 0.8 opacity, 0.5 progress and 0.5 background opacity give 0.2.
    const float level = m_nActiveTransition != TRANSITION_NONE ? m_fTransition : 1.0f;
    gcUIWidget::DrawMaterial(camera, m_hBackground, surface, m_fOpacity * level * m_fBackgroundOpacity);
}

void gcUIDialog::DrawTiles(eCamera* camera, const mVector4& box, float opacity, float scale) const {
    if (!m_nTileRows || !m_nTileCols) return;
    const mVector2 cell(box.z / float(m_nTileCols), box.w / float(m_nTileRows));
    // Row 0 is the top row: in the sprite plane (y up) it sits highest.
    for (int row = 0; row < m_nTileRows; ++row)
        for (int column = 0; column < m_nTileCols; ++column) {
            eSprite* sprite = gcUIWidget::GetSprite(&m_TileSprites, row * m_nTileCols + column);
            if (!sprite) continue;
            // In a box 90 high at y 0 with three rows, a cell is 30 high; row 0 is placed at 60
            // and row 2 at 0.
            const mVector2 position(box.x + cell.x * float(column), box.y + box.w - cell.y * float(row + 1));
            mMatrix4 transform;
            eSprite::BuildTransform(position, cell, 0.0f, scale, nullptr, &transform);
            sprite->Draw(camera, transform, &cell, opacity, 1.0f);
        }
}

void gcUIDialog::Draw(uint32_t drawFlags) {
    static eCamera s_screen;
    s_screen.SetViewport(nullptr, true);
    s_screen.SetScreenOrtho(nullptr);
    eViewport rect;
    s_screen.GetScreenRect(&rect);
    // The sprite transform is shared by all sprites. It is set to identity for this draw and must
    // be put back, or later drawing would use the wrong transform.
    const mMatrix4 saved = eSprite::s_mScreenTransform;
    eSprite::s_mScreenTransform = mMatrix4::Identity();
    DrawInto(&s_screen, mVector4(float(rect.nX), float(rect.nY), float(rect.nWidth), float(rect.nHeight)),
             drawFlags);
    eSprite::s_mScreenTransform = saved;
}

// -- Layout --

void gcUIDialog::Layout(eCamera*, const mVector4& surface, uint32_t layoutFlags, mVector4& box,
                        mVector4& content) {
    // The tree is measured first, since both ways of placing the box below depend on the size of
    // the content.
    mVector2 outer, size;
    m_Root.Layout(outer, size, layoutFlags);
    mVector2 boxPosition, contentPosition, boxSize;
    if (HasFlags(DLGF_FRAME)) {
        float widths[3], heights[3];
        gcUIWidget::FrameMetrics(&m_FrameSprites, size, widths, heights);
        // With a frame, the box is the content plus its borders, and m_vSize is not used: columns
        // of 8, 200 and 8 give a box 216 wide with the content 8 from its left edge.
        boxSize.Set(widths[0] + widths[1] + widths[2], heights[0] + heights[1] + heights[2]);
        boxPosition = gcUIWidget::Place(surface, m_nAnchor, m_vOffset, boxSize);
        // The sprite plane has y up: the content sits above the bottom row.
        contentPosition.Set(boxPosition.x + widths[0], boxPosition.y + heights[2]);
    } else {
        mVector4 area = surface;
        const eConfigBase* config = eConfigBase::Instance();
        // The safe area shrinks the surface on both sides: 1280 wide with an inset of 64 leaves
        // 1152, starting at 64. Insets that exceed the surface give 0 and not a negative size.
        // Dialogs in the world keep the full surface.
        if (config && !HasFlags(DLGF_NOSAFEAREA) && !(m_pUI && m_pUI->IsInWorld())) {
            area.x += float(config->m_nSafeAreaX);
            area.y += float(config->m_nSafeAreaY);
            area.z = std::max(0.0f, area.z - 2.0f * float(config->m_nSafeAreaX));
            area.w = std::max(0.0f, area.w - 2.0f * float(config->m_nSafeAreaY));
        }
        boxSize = HasFlags(DLGF_FULLSURFACE) ? mVector2(surface.z, surface.w) : m_vSize;
        boxSize.Max(size);
        boxPosition = gcUIWidget::Place(area, m_nAnchor, m_vOffset, boxSize);
        // The content is widened to the box as far as the area allows: a box of 800 in an area of
        // 640 with content of 300 gives 640. Content that measured larger keeps its size.
        size.Max(mVector2(std::min(boxSize.x, area.z), std::min(boxSize.y, area.w)));
        contentPosition = gcUIWidget::Place(area, m_nAnchor, m_vOffset, size);
    }
    if (m_nActiveTransition == TRANSITION_SLIDE && m_nTransitionPhase) {
        const bool fromAction = !HasFlags(DLGF_OWNTRANSITION) && m_pShowAction &&
                                m_pShowAction->Has(gcUIShowSettings::FLAG_OWNTRANSITION);
        const mVector2& from = fromAction ? m_pShowAction->m_vSlideFrom : m_vSlideFrom;
        const mVector2& to = fromAction ? m_pShowAction->m_vSlideTo : m_vSlideTo;
        // From x -200 to 0, progress 0.25 shifts by -150. Hiding runs the progress down from 1 to
        // 0, so it travels the same path backwards.
        const mVector2 slide(from.x + (to.x - from.x) * m_fTransition,
                             from.y + (to.y - from.y) * m_fTransition);
        boxPosition += slide;
        contentPosition += slide;
    }
    box.Set(boxPosition.x, boxPosition.y, boxSize.x, boxSize.y);
    content.Set(contentPosition.x, contentPosition.y, size.x, size.y);
}

// -- Editing --

void gcUIDialog::SyncFrameSprites() {
    // Nine sprites serve the three columns and three rows that Layout measures. Without the flag
    // the list is emptied, which fits the record, where a frameless dialog stores none.
    m_FrameSprites.SetSize(HasFlags(DLGF_FRAME) ? 9 : 0, cHandleT<eSprite>());
    if (!HasFlags(DLGF_BACKGROUND)) m_hBackground = cHandleT<eSpriteMtl>();
}

void gcUIDialog::SyncTileSprites() { m_TileSprites.SetSize(m_nTileRows * m_nTileCols, cHandleT<eSprite>()); }

// Drops the material and the duration when the chosen transition has no use for them.
void gcUIDialog::SyncTransition() {
    if (m_nTransition != TRANSITION_SCREENFADE) m_hTransitionMaterial = cHandleT<eSpriteMtl>();
    if (m_nTransition == TRANSITION_NONE) m_TransitionTime.Set(nullptr);
}

// -- Spawning --

gcUIDialog* gcUIDialog::Spawn(const cGUID& guid) {
    // Makes a live instance of this template and registers it with the object manager. It returns
    // null when this dialog is not a template, when memory runs out or when the manager refuses
    // the copy.
    cASSERTEXPR(!IsSpawned(), "!IsSpawned( )", nullptr);
    if (IsSpawned() || !IsDataDialog()) return nullptr;
    gcGame* game = gcGame::Get();
    cMemPool* pool = game ? game->GetCinematicPool() : cMemPool::GetPool(this);
    // The budget was made for 32-bit objects; the file's value is kept as it is.
    const uint64_t budget = std::min<uint64_t>(uint64_t(m_nSpawnSize) * cHostBudget(1), 0xFFFFFF00u);
    cBlockAllocation block;
    // The budget was computed in 64 bits and capped at 0xFFFFFF00, so narrowing it here cannot
    // wrap a huge value round to a small one.
    block.BeginAlloc(pool, static_cast<uint32_t>(budget));
    // A budget of 0 is allowed and needs no memory behind it; a null block counts as a failure
    // only when a size was asked for.
    const bool room = budget == 0 || block.pData != nullptr;
    gcUIDialog* copy = room ? static_cast<gcUIDialog*>(cNewObject<gcUIDialog>(pool, this)) : nullptr;
    if (!copy) {
        block.End();
        cLogWarning("Unable to spawn Dialog: [%s].  Out of memory.", GetName());
        return nullptr;
    }
    // The spawned state has to be set before CopyFrom, which then shares the handlers and clears
    // the template flag.
    copy->SetState(DLGS_SPAWNED, true);
    copy->CopyFrom(this);
    // Without a given GUID a random one is made; the lowest bit is forced on, so its first number
    // cannot be 0.
    copy->SetGUID(guid.IsValid() ? guid : cGUID(cRand() | 1u, cRand()));
    copy->Initialize(pool, true);
    copy->SetUniqueName(GetName());
    copy->AddFlags(OF_NETWORKED);
    block.End();
    if (!cManager::Add(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void gcUIDialog::Destroy(gcUIDialog* dialog) {
    if (!dialog) return;
    cASSERTEXPR(dialog->IsSpawned(), "pDialog->IsSpawned( )", nullptr);
    if (!dialog->IsSpawned()) return;
    cBlockAllocation block;
    // The block is told of the dialog while the object still exists, and is ended after the
    // delete.
    block.BeginFree(dialog);
    delete dialog;  // leaves the object manager on its way
    block.End();
}

// -- Showing and hiding --

bool gcUIDialog::Show(const gcUIShowSettings* action, cHandle initiator, cHandle participant, float p1,
                      float p2, float p3) {
    // The parameters are stored before the early return below, so showing a dialog that already
    // has the focus still updates them.
    if (!action || !action->Has(gcUIShowSettings::FLAG_KEEPPARAMS)) {
        m_hInitiator = initiator;
        m_hParticipant = participant;
        m_fParams[0] = p1;
        m_fParams[1] = p2;
        m_fParams[2] = p3;
    }
    if (!m_pUI || (IsFocusedDialog() && !HasState(DLGS_HIDING))) return false;
    SetState(DLGS_HIDING, false);
    // This is asked before AddDialog changes the answer. A dialog that was already open is just
    // brought forward: it keeps its variables and does not run OnShown again.
    const bool wasOpen = m_pUI->IsDialogOpen(this);
    m_pShowAction = action;
    // An action without an event of its own leaves the event from an earlier show in place.
    if (action && action->m_pOnShown && !action->m_pOnShown->IsEmpty()) m_pOnShown = action->m_pOnShown;
    if (action && action->m_pOnHidden && !action->m_pOnHidden->IsEmpty())
        m_pOnHiddenShow = action->m_pOnHidden;
    SetState(DLGS_NOFOCUS, action && action->Has(gcUIShowSettings::FLAG_NOFOCUS));
    m_pUI->AddDialog(this);
    if (!wasOpen) {
        m_fHideParam = 0.0f;
        std::fill(m_fVars, m_fVars + NUM_PARAMS, 0.0f);
    }
    // The state was cleared above, so if it is set here, AddDialog led to a new hide, and the show
    // must not go on over it.
    if (HasState(DLGS_HIDING)) return false;
    if (!StartTransition(1, true)) m_nFlags &= ~DLGF_HIDDEN;
    if (!wasOpen) OnShown();
    return true;
}

void gcUIDialog::OnShown() {
    // The flag and the event are taken to locals before messages go out, because a handler may
    // hide the dialog and make it forget both.
    const bool reset = !m_pShowAction || m_pShowAction->Has(gcUIShowSettings::FLAG_RESETFOCUS);
    gcEvent* onShown = m_pOnShown;
    m_pOnShown = nullptr;
    m_tShown = cTime();
    SetState(DLGS_FIRSTINPUT, true);
    // The enabled state and visibility of the tree are settled before the initial focus is chosen,
    // and the messages follow once all three are in place.
    m_Root.UpdateEnabled(false);
    m_Root.SetVisible(true);
    SetInitialFocus(reset);
    gcScriptFrame frame;
    SendDialogMessage(MSG_START, frame);
    SendDialogMessage(gcUIWidget::MSG_SHOWN, frame);
    RaiseEvent(onShown);
    if (IsFocusedDialog()) OnFocusGained();
    UpdateWidgets(cTime());
}

// Returns true only while a transition is left to run. False means either that the dialog was not
// open or that it closed at once.
bool gcUIDialog::Hide(const gcUIShowSettings* action, const float* parameter, bool withTransition) {
    if (!m_pUI || !m_pUI->IsDialogOpen(this)) return false;
    m_pHideAction = action;
    if (parameter) m_fHideParam = *parameter;
    // This is set before the transition starts, so that updates in the meantime leave input and
    // widgets alone.
    SetState(DLGS_HIDING, true);
    if (action && action->m_pOnHidden && !action->m_pOnHidden->IsEmpty())
        m_pOnHiddenHide = action->m_pOnHidden;
    if (withTransition && StartTransition(1, false)) return true;
    CompleteHide(withTransition);
    return false;
}

// Ends a hide, either at once from Hide or when the transition finishes. The hiding state stays
// set during the removal, so UpdateWidgets does nothing if a handler gets there.
void gcUIDialog::CompleteHide(bool notify) {
    if (m_pUI) m_pUI->RemoveDialog(this, notify);
    SetState(DLGS_HIDING, false);
}

void gcUIDialog::ForgetActions() {
    m_pShowAction = m_pHideAction = nullptr;
    m_pOnShown = m_pOnHiddenShow = m_pOnHiddenHide = nullptr;
}

void gcUIDialog::OnHidden() {
    // The events are saved before ForgetActions clears them. They are raised last, so a handler
    // that shows the dialog again can set new ones without their being wiped.
    gcEvent* onHiddenShow = m_pOnHiddenShow;
    gcEvent* onHiddenHide = m_pOnHiddenHide;
    ForgetActions();
    m_Root.SetVisible(false);
    OnFocusLost();
    gcScriptFrame frame;
    SendDialogMessage(gcUIWidget::MSG_HIDDEN, frame);
    RaiseEvent(onHiddenShow);
    RaiseEvent(onHiddenHide);
}

void gcUIDialog::OnFocusGained() {
    gcScriptFrame frame;
    SendDialogMessage(gcUIWidget::MSG_FOCUSED, frame);
    UpdateWidgets(cTime());
    // The focus is looked up after the messages and the update, since both may have moved it or
    // removed the widget.
    if (gcUIWidget* focused = Get(m_hFocus.GetValue())) focused->SetFocused(true, false);
}

void gcUIDialog::OnFocusLost() {
    gcScriptFrame frame;
    SendDialogMessage(gcUIWidget::MSG_UNFOCUSED, frame);
}

void gcUIDialog::RaiseEvent(gcEvent* event) {
    if (!event) return;
    gcUIScope scope(m_pUI ? m_pUI : gcUIScope::GetUI(), this);
    gcEventParams params;
    MakeParams(params);
    gcScriptFrame frame;
    event->Raise(params, frame);
}

// Drops pointers into settings that are about to go away, including events that came from them.
// The settings must not be null, as their events are read.
void gcUIDialog::ForgetShowSettings(const gcUIShowSettings* settings) {
    if (m_pShowAction == settings) m_pShowAction = nullptr;
    if (m_pHideAction == settings) m_pHideAction = nullptr;
    for (gcEvent** event : {&m_pOnShown, &m_pOnHiddenShow, &m_pOnHiddenHide})
        if (*event && (*event == settings->m_pOnShown || *event == settings->m_pOnHidden)) *event = nullptr;
}

void gcUIDialog::OnPoolReset(cMemPool* pool, uint32_t mask) {
    cObject::OnPoolReset(pool, mask);
    const char* poolName = pool ? pool->GetName() : "???";
    // An action is known by the object holding its settings, else by the settings themselves.
    const auto actionIn = [&](const gcUIShowSettings* action) {
        // The lambda yields false for a null action, so a dialog without one logs no warning.
        return action && cMemPool::Contains(action->m_pAction ? static_cast<const void*>(action->m_pAction)
                                                              : static_cast<const void*>(action),
                                            pool, mask);
    };
    if (actionIn(m_pShowAction)) {
        cLogWarning("MemPool [%s] containing ShowDialog [%s] action is being deleted.", poolName, GetName());
        m_pShowAction = nullptr;
    }
    if (actionIn(m_pHideAction)) {
        cLogWarning("MemPool [%s] containing HideDialog [%s] action is being deleted.", poolName, GetName());
        m_pHideAction = nullptr;
    }
    // The struct holds references to the members, so clearing an entry in the loop clears the
    // dialog's own pointer, although the entries are const.
    const struct {
        gcEvent*& event;
        const char* line;
    } events[] = {
        {m_pOnShown, "MemPool [%s] containing ShowDialog [%s] OnShown is being deleted."},
        {m_pOnHiddenShow, "MemPool [%s] containing ShowDialog [%s] OnHidden is being deleted."},
        {m_pOnHiddenHide, "MemPool [%s] containing HideDialog [%s] OnHidden is being deleted."},
    };
    for (const auto& e : events)
        if (cMemPool::Contains(e.event, pool, mask)) {
            cLogWarning(e.line, poolName, GetName());
            e.event = nullptr;
        }
}

void gcUIDialog::BringToFront() {
    if (m_pUI) m_pUI->AddDialog(this);
}

// -- Run-time state --

namespace {

// Holds one decoded state, so that ReadState can check a whole stream before it changes the dialog
// and SkipState can read past one.
struct tDialogState {
    cHandle initiator, participant;
    uint32_t flags = 0;
    float opacity = 1.0f;
    float params[gcUIDialog::NUM_PARAMS] = {};
    float hide = 0.0f;
    float vars[gcUIDialog::NUM_PARAMS] = {};
    int32_t shown = 0;
};

// The order and widths must match WriteState field by field; a change to one needs the same change
// in the other.
void ReadDialogState(cBitStreamReader& in, tDialogState& state) {
    state.initiator.ReadBits(in);
    state.participant.ReadBits(in);
    state.flags = in.ReadU(32);
    state.opacity = in.ReadFloat();
    for (float& p : state.params) p = in.ReadFloat();
    state.hide = in.ReadFloat();
    for (float& v : state.vars) v = in.ReadFloat();
    state.shown = in.ReadS(32);
}

}  // namespace

void gcUIDialog::WriteState(cBitStreamWriter& out) const {
    m_hInitiator.Transfer(out);
    m_hParticipant.Transfer(out);
    out.TransferU(m_nFlags, 32);
    out.TransferFloat(m_fOpacity);
    for (float p : m_fParams) out.TransferFloat(p);
    out.TransferFloat(m_fHideParam);
    for (float v : m_fVars) out.TransferFloat(v);
    out.TransferS(m_tShown.GetTicks(), 32);
}

void gcUIDialog::ReadState(cBitStreamReader& in) {
    tDialogState state;
    ReadDialogState(in, state);
    // A stream that ends early leaves the dialog as it was, since nothing has been copied yet.
    if (in.IsUnderrun()) return;
    m_hInitiator = state.initiator;
    m_hParticipant = state.participant;
    // A stream never turns a copy into a template or back.
    m_nFlags = (state.flags & ~DLGF_TEMPLATE) | (m_nFlags & DLGF_TEMPLATE);
    // An opacity that is not finite keeps the old value, and others are limited to 0..1: 1.7
    // becomes 1.
    if (std::isfinite(state.opacity)) m_fOpacity = std::clamp(state.opacity, 0.0f, 1.0f);
    std::copy(std::begin(state.params), std::end(state.params), m_fParams);
    m_fHideParam = state.hide;
    std::copy(std::begin(state.vars), std::end(state.vars), m_fVars);
    // A negative time from the stream counts as 0.
    m_tShown = cTime(std::max(0, state.shown));
    m_Root.UpdateEnabled(false);
    m_Root.SetVisible(true);
}

// Reads and discards one state, which leaves the stream at the data after it.
void gcUIDialog::SkipState(cBitStreamReader& in) {
    tDialogState state;
    ReadDialogState(in, state);
}

// -- Transitions --

bool gcUIDialog::StartTransition(int phase, bool showing) {
    // Starts a phase of the transition. Phase 1 is the main run, phase 2 the second half of a
    // screen fade, and phase 3 the end; the other kinds go from 1 straight to the end. It returns
    // true while something is left to run. The action's transition is used only if the dialog does
    // not insist on its own.
    const gcUIShowSettings* action = showing ? m_pShowAction : m_pHideAction;
    const bool fromAction =
        !HasFlags(DLGF_OWNTRANSITION) && action && action->Has(gcUIShowSettings::FLAG_OWNTRANSITION);
    const uint8_t kind = fromAction ? action->m_nTransition : m_nTransition;
    const cHandleT<eSpriteMtl> material = fromAction ? action->m_hMaterial : m_hTransitionMaterial;
    const bool ease = fromAction ? action->Has(gcUIShowSettings::FLAG_EASE) : HasFlags(DLGF_EASE);
    if (phase == 1) {
        gcValue* duration = fromAction ? action->m_pDuration : m_TransitionTime.Get();
        // The duration is evaluated once, in phase 1. The second half of a fade takes the same
        // stored time, even if the value would now come out differently.
        m_tTransitionTime = cTime::FromSeconds(duration ? duration->Execute() : 0.0f);
    }
    m_nActiveTransition = kind;
    SetState(DLGS_EASE, ease);
    if (phase == 3 || kind == TRANSITION_NONE) {
        m_tTransitionLeft = cTime();
        m_nTransitionPhase = 0;
        m_nActiveTransition = TRANSITION_NONE;
        m_fTransition = showing ? 1.0f : 0.0f;
        return false;
    }
    m_tTransitionLeft = m_tTransitionTime;
    m_nTransitionPhase = static_cast<uint8_t>(phase);
    SetState(DLGS_SHOWING, showing);
    if (kind == TRANSITION_SCREENFADE) {
        if (m_pUI && material.Get())
            m_pUI->GetScreenFade().Start(phase == 1, false, material, 0.0f, m_tTransitionLeft, nullptr,
                                         cHandle(), 0.0f);
        // The dialog stays undrawn during the first half of the fade, and the flag is taken off
        // again in phase 2.
        if (showing && phase == 1) m_nFlags |= DLGF_HIDDEN;
    } else if (phase == 2) {
        phase = 3;
    }
    bool result = true;
    if (phase == 1) {
        // Turning round halfway takes just the share that is left: from progress 0.25 with 1000
        // ticks, showing needs 750 and hiding 250.
        const float share = showing ? 1.0f - m_fTransition : m_fTransition;
        m_tTransitionLeft = cTime(static_cast<int32_t>(float(m_tTransitionTime.GetTicks()) * share));
    } else if (phase == 3) {
        m_tTransitionLeft = cTime();
        m_nTransitionPhase = 0;
        m_nActiveTransition = TRANSITION_NONE;
        result = false;
    }
    // Past phase 1 the progress is set to its exact end value. A screen fade reaches this point at
    // its middle, so the dialog appears or goes away between the two halves.
    if (phase != 1) {
        m_fTransition = showing ? 1.0f : 0.0f;
        if (showing)
            m_nFlags &= ~DLGF_HIDDEN;
        else
            CompleteHide(true);
    }
    return result;
}

void gcUIDialog::UpdateTransition(cTime elapsed) {
    // A zero step is skipped, so an update without elapsed time cannot end the transition.
    if (elapsed.GetTicks() == 0 || m_nTransitionPhase == 0) return;
    m_tTransitionLeft -= elapsed.GetTicks();
    const bool showing = HasState(DLGS_SHOWING);
    if (m_nActiveTransition != TRANSITION_SCREENFADE) {
        const float e = float(elapsed.GetTicks());
        // The run is shortened by two steps, so the end value is reached before the time is up.
        // With 1000 ticks and steps of 100 the total is 800, and each linear step adds 0.125,
        // which gives 1 after eight steps of ten.
        const float total = std::max(0.0f, float(m_tTransitionTime.GetTicks()) - 2.0f * e);
        if (total <= 0.0f) {
            m_fTransition = showing ? 1.0f : 0.0f;
        } else if (!HasState(DLGS_EASE)) {
            m_fTransition += (showing ? e : -e) / total;
        } else {
            const float t = (total - std::max(0.0f, float(m_tTransitionLeft.GetTicks()) - 2.0f * e)) / total;
            // Showing starts fast and settles slowly, while hiding does the reverse: at t 0.5
            // showing has reached about 0.97 and hiding is still at about 0.94. The showing curve
            // ends at 0.99913; StartTransition sets the exact 1.
            m_fTransition = showing ? 1.0f - std::pow(0.00087f, t) : 1.0f - t * t * t * t;
        }
        m_fTransition = std::clamp(m_fTransition, 0.0f, 1.0f);
    }
    // When the time is used up the next phase begins, which may complete a hide and remove the
    // dialog from its manager.
    if (m_tTransitionLeft.GetTicks() < 1) StartTransition(m_nTransitionPhase + 1, showing);
}
