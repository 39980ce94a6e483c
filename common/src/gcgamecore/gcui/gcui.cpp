/*
 * Keeps a stack of open dialogs, bottom first, and opens, closes, updates, draws, saves and
 * replicates them. Slots 0 to m_nFocusedDialog are filled without gaps. A spawned dialog that
 * leaves the stack waits in m_DestroyDialogs until DestroyPendingDialogs, so code still working
 * with it keeps a valid pointer. The UI objects link themselves into a ring, which lets a call
 * reach them all, and gcUIScope marks the UI and dialog on whose behalf code runs.
 */
#include "gcgamecore/gcui/gcui.h"

#include "gcgamecore/gcui/gcuiblockingscreen.h"

#include <algorithm>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cobjectid.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crecord.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputmouse.h"
#include "eengine/emodels/esprite.h"
#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

cCLASS_NOCOPY(gcUI, "UI", 237, cRecord<gcUI, cBase, 1, 1>);

namespace {

gcUILayer* NewLayer() { return new gcUI(); }

// The open list as it stands, bottom first; a pass over it is immune to dialogs opening or closing.
int CopyOpen(gcUIDialog* const* open, int count, gcUIDialog** out) {
    std::copy(open, open + count, out);
    return count;
}

}  // namespace

// Joins the ring just before its head, that is, at the end; a lone UI is its own neighbour on both
// sides.
gcUI::gcUI(cBase* owner, uint32_t flags) : cBase(owner), m_nFlags(flags) {
    if (s_pRing) {
        m_pRingNext = s_pRing;
        m_pRingPrev = s_pRing->m_pRingPrev;
        m_pRingPrev->m_pRingNext = this;
        s_pRing->m_pRingPrev = this;
    } else {
        m_pRingPrev = m_pRingNext = this;
        s_pRing = this;
    }
}

gcUI::~gcUI() {
    if (m_pRingNext == this) {
        s_pRing = nullptr;
    } else {
        m_pRingPrev->m_pRingNext = m_pRingNext;
        m_pRingNext->m_pRingPrev = m_pRingPrev;
        if (s_pRing == this) s_pRing = m_pRingNext;
    }
    // Dialogs awaiting destruction must be gone by now, as the destructor does not destroy them.
    cASSERTEXPR(m_DestroyDialogs.empty(), "m_nDestroyDialogs == 0", nullptr);
    // A listed dialog may belong to another UI, for instance after CopyFrom, and then keeps its
    // owner.
    for (int i = 0; i <= m_nFocusedDialog; ++i)
        if (m_pOpenDialogs[i]->GetUI() == this) m_pOpenDialogs[i]->SetUI(nullptr);
}

void gcUI::CopyFrom(const cBase* source) {
    const auto* ui = DynamicCast<gcUI>(source);
    if (!ui || ui == this) return;
    m_Letterbox = ui->m_Letterbox;
    m_ScreenFade = ui->m_ScreenFade;
    m_nFlags = ui->m_nFlags;
    // Copies pointers, not dialogs: the dialogs still name their former UI as owner. The ring
    // links stay untouched, since they belong to each object's own place.
    std::copy(ui->m_pOpenDialogs, ui->m_pOpenDialogs + MAX_OPENDIALOGS, m_pOpenDialogs);
    m_nFocusedDialog = ui->m_nFocusedDialog;
    m_DestroyDialogs = ui->m_DestroyDialogs;
    m_vMousePointer = ui->m_vMousePointer;
    std::copy(ui->m_vPadPointer, ui->m_vPadPointer + MAX_PADS, m_vPadPointer);
}

gcUI& gcUI::GetGlobal() {
    static gcUI s_ui;
    return s_ui;
}

gcUI* gcUI::GetCurrent() { return gcUIScope::GetUI(); }

void gcUI::Install() { gcUILayer::Install(&NewLayer, &GetGlobal()); }

bool gcUI::IsMouseInWindow() { return eInputMouse::IsPresent(); }

bool gcUI::HasPadPointer(int pad) {
    return eInputJoystick::IsConnected(pad) && eInputJoystick::HasCursor(pad);
}

// -- Opening and closing --

gcUIDialog* gcUI::OpenDialog(gcUIDialog* dialog, const gcUIShowSettings* action, cHandle initiator,
                             cHandle participant, float p1, float p2, float p3) {
    if (!dialog) return nullptr;
    gcUIScope scope(this);
    // Checked before Spawn, so a refused call leaves no unused copy behind.
    if (m_nFocusedDialog >= MAX_OPENDIALOGS - 1) {
        cLogWarning("Cannot open dialog [%s]. Too many open dialogs", dialog->GetName());
        return nullptr;
    }
    if (dialog->IsDataDialog()) {
        // A limit of 0 or less still allows one copy, never the template itself.
        const int limit = std::max<int>(1, dialog->GetMaxInstances());
        // With a limit of 2 and two copies open, the copy GetDialogInstance picks is shown again
        // instead of a third being spawned.
        gcUIDialog* copy =
            CountDialogInstances(dialog) >= limit ? GetDialogInstance(dialog) : dialog->Spawn(cGUID());
        // GetDialogInstance falls back to the template when it finds no copy, and the template
        // must not be opened.
        if (!copy || copy == dialog) return nullptr;
        dialog = copy;
    }
    gcUI* owner = dialog->GetUI();
    if (owner && owner != this) {
        owner->CloseDialog(dialog);
        // Closing may have queued the dialog for destruction in its former UI, which would then
        // destroy it while it is open here.
        owner->ForgetPending(dialog);
    }
    dialog->SetUI(this);
    // A dialog closed earlier and reopened before the next cleanup must leave the queue, or that
    // cleanup would destroy it while shown.
    ForgetPending(dialog);
    dialog->Show(action, initiator, participant, p1, p2, p3);
    return dialog;
}

void gcUI::CloseDialog(gcUIDialog* dialog, const gcUIShowSettings* action, const float* parameter,
                       bool withTransition) {
    // GetDialogInstance searches the UI in scope rather than the one it is called on, so this must
    // come first.
    gcUIScope scope(this);
    gcUIDialog* open = GetDialogInstance(dialog);
    if (open) open->Hide(action, parameter, withTransition);
}

// Goes round the ring through open and waiting dialogs alike, as a closed one can still hold the
// settings until it is destroyed.
void gcUI::ForgetShowSettings(const gcUIShowSettings* settings) {
    if (!settings || !s_pRing) return;
    gcUI* ui = s_pRing;
    do {
        for (int i = 0; i <= ui->m_nFocusedDialog; ++i) ui->m_pOpenDialogs[i]->ForgetShowSettings(settings);
        for (gcUIDialog* dialog : ui->m_DestroyDialogs) dialog->ForgetShowSettings(settings);
        ui = ui->m_pRingNext;
    } while (ui != s_pRing);
}

// True means the dialog was newly added; one already open is raised to the top and gives false. A
// new dialog needs a free slot, which OpenDialog checks beforehand.
bool gcUI::AddDialog(gcUIDialog* dialog) {
    cASSERTEXPR(dialog != nullptr, "pDialog != NULL", nullptr);
    if (!dialog) return false;
    const bool focus = dialog->TakesFocus();
    gcUIDialog* focused = GetFocusedDialog();
    const int slot = FindOpenDialog(dialog);
    if (slot >= 0) {
        if (dialog == focused) return false;
        RemoveAt(slot);
        if (focus && focused) focused->OnFocusLost();
        m_pOpenDialogs[++m_nFocusedDialog] = dialog;
        if (focus) dialog->OnFocusGained();
        // RemoveAt queued a spawned dialog for destruction although it was merely moved, so that
        // is undone here.
        ForgetPending(dialog);
        return false;
    }
    ++m_nFocusedDialog;
    int place = m_nFocusedDialog;
    // A dialog that takes no focus goes to the bottom. Otherwise it goes below the topmost ones:
    // adding C to A, B with B topmost moves the place from 2 to 1 and gives A, C, B.
    if (m_nFocusedDialog > 0 && !focus) {
        place = 0;
    } else if (m_nFocusedDialog > 0 && !dialog->HasFlags(gcUIDialog::DLGF_TOPMOST)) {
        while (place > 0 && m_pOpenDialogs[place - 1]->HasFlags(gcUIDialog::DLGF_TOPMOST)) --place;
    }
    // Runs from the top down so that no entry is overwritten before it has moved.
    for (int i = m_nFocusedDialog; i > place; --i) m_pOpenDialogs[i] = m_pOpenDialogs[i - 1];
    m_pOpenDialogs[place] = dialog;
    // A topmost dialog can stay focused above the new one, and then it has lost nothing.
    if (focused && focus && GetFocusedDialog() != focused) focused->OnFocusLost();
    if (!IsInWorld()) PollInput();
    return true;
}

// Without notify the dialog leaves silently: no input poll, no OnHidden and no focus message to
// the next dialog.
bool gcUI::RemoveDialog(gcUIDialog* dialog, bool notify) {
    cASSERTEXPR(dialog != nullptr, "pDialog != NULL", nullptr);
    if (!dialog || m_nFocusedDialog < 0) return false;
    const int slot = FindOpenDialog(dialog);
    if (slot < 0) return false;
    const bool wasFocused = GetFocusedDialog() == dialog;
    RemoveAt(slot);
    // Noted before OnHidden, which may open or close dialogs. The focus message below is sent just
    // when this dialog still holds the focus afterwards.
    gcUIDialog* focusedAfter = GetFocusedDialog();
    if (notify && !IsInWorld()) PollInput();
    if (notify)
        dialog->OnHidden();
    else
        dialog->ForgetActions();
    // OnHidden may have opened the dialog again, here or in another UI; in both cases its owner
    // must stay.
    if (!IsDialogOpen(dialog) && dialog->GetUI() == this) dialog->SetUI(nullptr);
    if (notify && wasFocused && focusedAfter && focusedAfter == GetFocusedDialog())
        focusedAfter->OnFocusGained();
    return true;
}

void gcUI::RemoveAt(int slot) {
    if (slot < 0 || slot > m_nFocusedDialog) return;
    gcUIDialog* dialog = m_pOpenDialogs[slot];
    // Closes the gap: removing slot 0 from A, B, C gives B, C, C, and clearing the last slot
    // leaves B, C.
    for (int i = slot; i < MAX_OPENDIALOGS - 1 && m_pOpenDialogs[i + 1]; ++i)
        m_pOpenDialogs[i] = m_pOpenDialogs[i + 1];
    m_pOpenDialogs[m_nFocusedDialog--] = nullptr;
    // The state flag mirrors membership in the queue, so a dialog is not queued, and later
    // destroyed, twice.
    if (dialog->IsSpawned() && !dialog->HasState(gcUIDialog::DLGS_DESTROYPENDING)) {
        m_DestroyDialogs.push_back(dialog);
        dialog->SetState(gcUIDialog::DLGS_DESTROYPENDING, true);
    }
}

void gcUI::ForgetPending(gcUIDialog* dialog) {
    const auto it = std::find(m_DestroyDialogs.begin(), m_DestroyDialogs.end(), dialog);
    if (it == m_DestroyDialogs.end()) return;
    m_DestroyDialogs.erase(it);
    dialog->SetState(gcUIDialog::DLGS_DESTROYPENDING, false);
}

bool gcUI::IsPendingDestroy(const gcUIDialog* dialog) const {
    return std::find(m_DestroyDialogs.begin(), m_DestroyDialogs.end(), dialog) != m_DestroyDialogs.end();
}

void gcUI::CloseAllDialogs() {
    // Hiding a dialog may open others, so the pass is repeated; the limit of 10 stops dialogs that
    // keep reopening each other.
    for (int pass = 0; pass < 10 && m_nFocusedDialog >= 0; ++pass) {
        gcUIDialog* open[MAX_OPENDIALOGS];
        const int count = CopyOpen(m_pOpenDialogs, m_nFocusedDialog + 1, open);
        for (int i = 0; i < count; ++i) open[i]->Hide(nullptr, nullptr, false);
    }
    cASSERTEXPR(m_nFocusedDialog < 0, "m_nFocusedDialog < 0", nullptr);
}

void gcUI::DestroyPendingDialogs() {
    std::vector<gcUIDialog*> pending;
    // Dialogs queued while these are destroyed go into the emptied member list and wait for the
    // next call, so the loop's list does not change under it.
    pending.swap(m_DestroyDialogs);
    for (gcUIDialog* dialog : pending) {
        dialog->SetState(gcUIDialog::DLGS_DESTROYPENDING, false);
        gcUIDialog::Destroy(dialog);
    }
}

// -- Queries --

int gcUI::FindOpenDialog(const gcUIDialog* dialog) const {
    if (!dialog) return -1;
    for (int i = m_nFocusedDialog; i >= 0; --i)
        if (m_pOpenDialogs[i] == dialog) return i;
    return -1;
}

gcUIDialog* gcUI::GetOpenDialog(int slot) const {
    return slot >= 0 && slot <= m_nFocusedDialog ? m_pOpenDialogs[slot] : nullptr;
}

// The highest dialog that takes focus. This need not be the one in slot m_nFocusedDialog, which is
// simply the top of the stack.
gcUIDialog* gcUI::GetFocusedDialog() const {
    for (int i = m_nFocusedDialog; i >= 0; --i)
        if (m_pOpenDialogs[i]->TakesFocus()) return m_pOpenDialogs[i];
    return nullptr;
}

gcUIDialog* gcUI::GetPausingDialog() const {
    for (int i = m_nFocusedDialog; i >= 0; --i)
        if (m_pOpenDialogs[i]->PausesGame()) return m_pOpenDialogs[i];
    return nullptr;
}

// Anything but a data dialog stands for itself. A data dialog gives the copy in scope, then the
// highest open copy, then itself, so a caller that needs a copy must compare the result with its
// argument.
gcUIDialog* gcUI::GetDialogInstance(const gcUIDialog* dialog) const {
    if (!dialog) return nullptr;
    auto* self = const_cast<gcUIDialog*>(dialog);
    const gcUI* current = GetCurrent() ? GetCurrent() : this;
    if (!dialog->IsDataDialog()) return self;
    gcUIDialog* inScope = gcUIScope::GetDialog();
    // Code running for one copy thus gets that copy, even with another of the same template above
    // it.
    if (inScope && inScope->GetOwner() == dialog) return inScope;
    for (int i = current->m_nFocusedDialog; i >= 0; --i)
        if (current->m_pOpenDialogs[i]->GetOwner() == dialog) return current->m_pOpenDialogs[i];
    return self;
}

int gcUI::CountDialogInstances(const gcUIDialog* dialog) const {
    const gcUI* current = GetCurrent() ? GetCurrent() : this;
    int count = 0;
    for (int i = 0; i <= current->m_nFocusedDialog; ++i)
        count += current->m_pOpenDialogs[i]->GetOwner() == dialog;
    return count;
}

// -- Per frame --

void gcUI::UpdatePointerSwitch() {
    // A mouse being dragged does not count as a pointer, but a connected pad with a cursor can
    // still switch it on.
    bool active = eInputMouse::IsPresent() && !eInputMouse::IsDragging();
    for (int pad = 0; pad < MAX_PADS && !active; ++pad) active = HasPadPointer(pad);
    m_nFlags = active ? (m_nFlags | UIF_POINTERACTIVE) : (m_nFlags & ~UIF_POINTERACTIVE);
}

void gcUI::PollInput() const { eInput::Update(cTime(0), true, false); }

void gcUI::Update(cTime elapsed) {
    gcUIScope scope(this);
    m_Letterbox.Update(elapsed);
    m_ScreenFade.Update(elapsed);
    UpdatePointerSwitch();
    gcUIDialog* open[MAX_OPENDIALOGS];
    const int count = CopyOpen(m_pOpenDialogs, m_nFocusedDialog + 1, open);
    for (int i = 0; i < count; ++i) open[i]->Update(elapsed);
    // Comes after the loop because the copied list may still point at dialogs closed during it.
    DestroyPendingDialogs();
}

// Returns false, with the sprite transform untouched, when there is no dialog, fade or letterbox
// to draw.
bool gcUI::Draw(eCamera* camera, const mMatrix4& surfaceTransform, float scale, const mVector4& surface) {
    // Bucket 0 ordinary, 1 always drawn, 2 above the fade, 3 both; slot order inside each.
    gcUIDialog* buckets[4][MAX_OPENDIALOGS];
    int counts[4] = {};
    const bool fading = m_ScreenFade.IsActive();
    for (int i = 0; i <= m_nFocusedDialog; ++i) {
        gcUIDialog* dialog = m_pOpenDialogs[i];
        if (!dialog->IsDrawn()) continue;
        // Without a fade the above-fade flag has no effect, so just buckets 0 and 1 fill; during
        // one, a dialog with both flags gets 2 + 1 = 3.
        const int bucket = (fading && dialog->HasFlags(gcUIDialog::DLGF_ABOVEFADE) ? 2 : 0) +
                           (dialog->HasFlags(gcUIDialog::DLGF_ALWAYSDRAWN) ? 1 : 0);
        buckets[bucket][counts[bucket]++] = dialog;
    }
    if (counts[0] + counts[1] + counts[2] + counts[3] == 0 && !fading && !m_Letterbox.IsActive())
        return false;

    static cProfileGroup s_profile("UIDraw");
    cProfileScope profile(&s_profile);
    gcUIScope scope(this);
    // The sprite transform is shared by all sprite drawing, so it is put back at the end.
    const mMatrix4 saved = eSprite::s_mScreenTransform;
    mMatrix4 transform = surfaceTransform;
    if (scale != 1.0f) transform.ScaleRows(mVector3(scale, scale, scale));
    eSprite::s_mScreenTransform = transform;
    if (m_Letterbox.IsActive()) DrawLetterbox(camera, surface);
    UpdatePointers(camera, surfaceTransform, scale);
    for (int bucket = 0; bucket < 4; ++bucket) {
        for (int i = 0; i < counts[bucket]; ++i) {
            gcUIDialog* dialog = buckets[bucket][i];
            const int slot = FindOpenDialog(dialog);
            // Just the slot directly above counts: a covering dialog in slot 2 hides slot 1 but
            // not slot 0.
            const bool covered = slot >= 0 && slot < m_nFocusedDialog &&
                                 m_pOpenDialogs[slot + 1]->HasFlags(gcUIDialog::DLGF_COVERBELOW);
            if (covered && !dialog->HasFlags(gcUIDialog::DLGF_ALWAYSDRAWN)) continue;
            dialog->DrawInto(camera, surface, 0);
        }
        // Drawn after buckets 0 and 1, so the fade lies over them and under 2 and 3.
        if (bucket == 1 && fading) DrawScreenFade(camera, surface);
    }
    eSprite::s_mScreenTransform = saved;
    return true;
}

void gcUI::DrawLetterbox(eCamera* camera, const mVector4& surface) const {
    const float size = m_Letterbox.GetBarSize();
    // A size of zero or less means a tenth of the height: 720 gives bars of 72. A larger size is
    // capped at the surface height.
    const float bar = size > 0.0f ? std::min(size, surface.w) : 0.1f * surface.w;
    // The sprite plane has y up: one bar along the bottom edge, one along the top.
    gcUIWidget::DrawMaterial(camera, m_Letterbox.GetMaterialHandle(),
                             mVector4(surface.x, surface.y, surface.z, bar), m_Letterbox.GetLevel());
    gcUIWidget::DrawMaterial(camera, m_Letterbox.GetMaterialHandle(),
                             mVector4(surface.x, surface.y + surface.w - bar, surface.z, bar),
                             m_Letterbox.GetLevel());
}

void gcUI::DrawScreenFade(eCamera* camera, const mVector4& surface) const {
    gcUIWidget::DrawMaterial(camera, m_ScreenFade.GetMaterialHandle(), surface, m_ScreenFade.GetLevel());
}

void gcUI::UpdatePointers(eCamera* camera, const mMatrix4& surfaceTransform, float scale) {
    // While no pointer is active the last positions stay as they were.
    if (!IsPointerActive()) return;
    m_vMousePointer = IsMouseInWindow() ? mVector2(float(eInputMouse::GetX()), float(eInputMouse::GetY()))
                                        : mVector2(0.0f, 0.0f);
    for (int pad = 0; pad < MAX_PADS; ++pad) {
        float x = 0.0f, y = 0.0f;
        if (HasPadPointer(pad)) eInputJoystick::GetCursorPosition(pad, &x, &y);
        m_vPadPointer[pad].Set(x, y);
    }
    // On a flat screen the device positions are final; for a UI in the world they must be carried
    // onto its quad.
    if (!IsInWorld() || !camera) return;
    const auto project = [&](mVector2& position) {
        // The quad lies in its local x-z plane: a ray through the near plane meets the plane whose
        // normal is local y.
        mVector3 near, origin = camera->GetCameraToWorld().m_pos;
        camera->ScreenToWorld(position, &near);
        mVector3 direction;
        direction.Sub(near, origin);
        if (direction.Normalize() <= 0.0f) return;
        mVector3 end = origin;
        // The end lies far enough out for the segment from the camera to stand in for the ray.
        end.AddScaled(direction, 1000000.0f);
        mMatrix4 toLocal;
        toLocal.SetInverseAffine(surfaceTransform);
        mVector3 a, b;
        a.Transform(origin, toLocal);
        b.Transform(end, toLocal);
        // Both ends on one side means the segment does not cross the quad's plane, and the
        // position is left as it was.
        if ((a.y > 0.0f) == (b.y > 0.0f) || a.y == b.y) return;
        // The share of the segment up to the crossing: a.y = 2 and b.y = -6 give 2 / 8 = 0.25.
        const float t = a.y / (a.y - b.y);
        // Draw enlarges the dialogs by this scale, so dividing by it gives positions in their own
        // units; a scale of 0 counts as 1.
        const float s = scale != 0.0f ? scale : 1.0f;
        position.Set((a.x + (b.x - a.x) * t) / s, (a.z + (b.z - a.z) * t) / s);
    };
    project(m_vMousePointer);
    for (mVector2& pad : m_vPadPointer) project(pad);
}

void gcUI::ResetFades() {
    m_Letterbox.Reset();
    m_ScreenFade.Reset();
}

void gcUI::OnPoolReset(cMemPool* pool, uint32_t mask) {
    m_Letterbox.OnPoolReset(pool, mask);
    m_ScreenFade.OnPoolReset(pool, mask);
    const auto inPool = [pool, mask](const void* p) { return cMemPool::Contains(p, pool, mask); };
    gcUIDialog* open[MAX_OPENDIALOGS];
    const int count = CopyOpen(m_pOpenDialogs, m_nFocusedDialog + 1, open);
    for (int i = 0; i < count; ++i) {
        // A copy must go when its template lies in the pool, even if the copy itself does not.
        if (inPool(open[i]) || inPool(open[i]->GetOwner()))
            CloseDialog(open[i]);
        else
            open[i]->OnPoolReset(pool, mask);
    }
    // Destroys the closed copies now rather than at the next Update, when the pool's memory may no
    // longer hold them.
    DestroyPendingDialogs();
}

// -- Persistence --

namespace {

gcUIDialog* ReadDialogRef(cBitStreamReader& in) {
    cObjectId id;
    id.ReadBits(in);
    return in.IsUnderrun() ? nullptr : DynamicCast<gcUIDialog>(cManager::Find(id.GetValue()));
}

// Another entry follows: a 1 bit, never read past the stream's end.
bool MoreEntries(cBitStreamReader& in) { return in.GetBitsLeft() > 0 && in.ReadBool() && !in.IsUnderrun(); }

}  // namespace

// Each visible dialog is a 1 bit, its id and its state; a 0 bit ends the list. ReadOpenDialogs
// relies on this order.
void gcUI::WriteOpenDialogs(cBitStreamWriter& out) const {
    for (int i = 0; i <= m_nFocusedDialog; ++i) {
        const gcUIDialog* dialog = m_pOpenDialogs[i];
        if (dialog->HasFlags(gcUIDialog::DLGF_HIDDEN)) continue;
        out.TransferBool(true);
        cObjectId(dialog).Transfer(out);
        dialog->WriteState(out);
    }
    out.TransferBool(false);
}

void gcUI::ReadOpenDialogs(cBitStreamReader& in) {
    while (MoreEntries(in)) {
        gcUIDialog* dialog = ReadDialogRef(in);
        if (!dialog || in.IsUnderrun()) {
            // The state must be passed over even for an unknown dialog, or the next entry would be
            // read from the middle of it.
            gcUIDialog::SkipState(in);
            continue;
        }
        if (FindOpenDialog(dialog) < 0 && m_nFocusedDialog < MAX_OPENDIALOGS - 1) {
            if (gcUI* owner = dialog->GetUI(); owner && owner != this) {
                owner->CloseDialog(dialog);
                owner->ForgetPending(dialog);
            }
            // Placed on the stack directly, without Show or AddDialog, so the saved order is kept
            // as it stands.
            m_pOpenDialogs[++m_nFocusedDialog] = dialog;
            dialog->SetUI(this);
            ForgetPending(dialog);
        } else if (FindOpenDialog(dialog) < 0) {
            gcUIDialog::SkipState(in);
            continue;
        }
        // Naming the dialog in the scope makes lookups of its template during ReadState find this
        // copy.
        gcUIScope scope(this, dialog);
        dialog->ReadState(in);
    }
}

// Sends the visible spawned dialogs as pairs of template id and copy id. The reader drops its own
// dialogs first and then spawns copies from the pairs.
void gcUI::Replicate(gcReplication& replication) {
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.GetOutStream();
        if (!out) return;
        for (int i = 0; i <= m_nFocusedDialog; ++i) {
            const gcUIDialog* dialog = m_pOpenDialogs[i];
            if (dialog->HasFlags(gcUIDialog::DLGF_HIDDEN) || !dialog->IsSpawned()) continue;
            out->TransferBool(true);
            cObjectId(DynamicCast<cObject>(dialog->GetOwner())).Transfer(*out);
            cObjectId(dialog).Transfer(*out);
        }
        out->TransferBool(false);
        return;
    }
    cBitStreamReader* in = replication.IsReadOp() ? replication.GetInStream() : nullptr;
    if (!in) return;
    CloseAllDialogs();
    // An id still in use is skipped below, so the old copies must be gone before the ids are read.
    DestroyPendingDialogs();
    // At most a full table of copies per read, however long the stream.
    for (int spawned = 0; spawned < MAX_OPENDIALOGS && MoreEntries(*in);) {
        gcUIDialog* source = ReadDialogRef(*in);
        cObjectId id;
        id.ReadBits(*in);
        if (in->IsUnderrun()) break;
        // Skips entries whose template is unknown, not a data dialog or itself a copy, and those
        // with a zero or taken id. They do not count towards the limit, but each uses up bits, so
        // the loop still ends.
        if (!source || !source->IsDataDialog() || source->IsSpawned() || id.GetValue() == 0 ||
            cManager::Find(id.GetValue()))
            continue;
        // The copy takes the id from the stream, so both sides know it by the same one.
        if (source->Spawn(cGUID(id.GetValue(), 0))) ++spawned;
    }
}

gcUIDialog* gcUI::AsDialog(cObject* object) const { return DynamicCast<gcUIDialog>(object); }
void gcUI::UpdateDialog(gcUIDialog* dialog, cTime dt) const { dialog->Update(dt); }
void gcUI::DrawDialog(gcUIDialog* dialog, int layer) const { dialog->Draw(static_cast<uint32_t>(layer)); }
void gcUI::BeginBlockingScreen(gcUIDialog* dialog) {
    // The old screen must be gone before the new one is built; the assignment alone would build
    // the new one first.
    m_pBlockingScreen.reset();
    m_pBlockingScreen = std::make_unique<gcUIBlockingScreen>(dialog);
}
void gcUI::RedrawBlockingScreen() {
    if (m_pBlockingScreen) m_pBlockingScreen->Redraw();
}
void gcUI::EndBlockingScreen() { m_pBlockingScreen.reset(); }

bool gcUI::DialogPausesGame(const gcUIDialog* dialog) const { return dialog->PausesGame(); }
bool gcUI::DialogHidesCursor(const gcUIDialog* dialog) const { return dialog->HidesCursor(); }

// Gives null for a missing dialog and for a widget that is not a text control.
gcUITextControl* gcUI::GetTextControl(gcUIDialog* dialog, uint32_t widget) const {
    return dialog ? DynamicCast<gcUITextControl>(dialog->Get(widget)) : nullptr;
}

gcUIDialog* gcUI::GetControlDialog(const gcUITextControl* control) const {
    return control ? control->GetDialog() : nullptr;
}

void gcUI::SetControlText(gcUITextControl* control, const gcStringRef& text) const {
    control->SetTextString(text);
}
