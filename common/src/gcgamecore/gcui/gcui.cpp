#include "gcgamecore/gcui/gcui.h"

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

namespace {

gcUILayer* NewLayer() { return new gcUI(); }

}  // namespace

gcUI& gcUI::GetGlobal() {
    static gcUI s_ui;
    return s_ui;
}

void gcUI::Install() { gcUILayer::Install(&NewLayer, &GetGlobal()); }

gcUIDialog* gcUI::GetFocusedDialog() const {
    for (int i = m_nOpenDialogs - 1; i >= 0; --i)
        if (m_apOpenDialogs[i]->TakesFocus()) return m_apOpenDialogs[i];
    return nullptr;
}

gcUIDialog* gcUI::GetPausingDialog() const {
    for (int i = m_nOpenDialogs - 1; i >= 0; --i)
        if (m_apOpenDialogs[i]->PausesGame()) return m_apOpenDialogs[i];
    return nullptr;
}

gcUIDialog* gcUI::GetDialogInstance(const gcUIDialog* dialog) const {
    if (!dialog) return nullptr;
    if (m_pLastOpened && m_pLastOpened->GetSpawnedFrom() == dialog) return m_pLastOpened;
    for (int i = m_nOpenDialogs - 1; i >= 0; --i)
        if (m_apOpenDialogs[i]->GetSpawnedFrom() == dialog) return m_apOpenDialogs[i];
    return const_cast<gcUIDialog*>(dialog);
}

gcUIDialog* gcUI::OpenDialog(gcUIDialog* dialog, cObject*) {
    if (!dialog) return nullptr;
    if (IsDialogOpen(dialog)) return dialog;
    if (m_nOpenDialogs == MAX_OPENDIALOGS) {
        cLogWarning("Cannot open dialog [%s]. Too many open dialogs", dialog->GetName());
        return nullptr;
    }
    m_apOpenDialogs[m_nOpenDialogs++] = dialog;
    m_pLastOpened = dialog;
    return dialog;
}

void gcUI::CloseDialog(gcUIDialog* dialog) {
    const int place = FindOpenDialog(dialog);
    if (place < 0) return;
    for (int i = m_nOpenDialogs - 1 - place; i + 1 < m_nOpenDialogs; ++i)
        m_apOpenDialogs[i] = m_apOpenDialogs[i + 1];
    m_apOpenDialogs[--m_nOpenDialogs] = nullptr;
    if (m_pLastOpened == dialog) m_pLastOpened = nullptr;
}

void gcUI::CloseAllDialogs() { Reset(); }

bool gcUI::IsDialogOpen(const gcUIDialog* dialog) const { return FindOpenDialog(dialog) >= 0; }

int gcUI::FindOpenDialog(const gcUIDialog* dialog) const {
    if (!dialog) return -1;
    for (int i = m_nOpenDialogs - 1; i >= 0; --i)
        if (m_apOpenDialogs[i] == dialog) return m_nOpenDialogs - 1 - i;
    return -1;
}

gcUIDialog* gcUI::GetOpenDialog(int place) const {
    if (place < 0 || place >= m_nOpenDialogs) return nullptr;
    return m_apOpenDialogs[m_nOpenDialogs - 1 - place];
}

void gcUI::Update(cTime elapsed) {
    // A dialog may close itself in its update: walk a copy.
    gcUIDialog* open[MAX_OPENDIALOGS];
    const int count = m_nOpenDialogs;
    for (int i = 0; i < count; ++i) open[i] = m_apOpenDialogs[i];
    for (int i = count - 1; i >= 0; --i)
        if (IsDialogOpen(open[i])) open[i]->Update(elapsed);
}

void gcUI::Draw(gcCamera*) {}

void gcUI::Reset() {
    for (gcUIDialog*& dialog : m_apOpenDialogs) dialog = nullptr;
    m_nOpenDialogs = 0;
    m_pLastOpened = nullptr;
}

void gcUI::ResetDialogState() {}

void gcUI::OnPoolReset(cMemPool* pool, uint32_t) {
    // A dialog that lived in the pool is gone with it.
    for (int i = m_nOpenDialogs - 1; i >= 0; --i)
        if (pool && pool->GetAllocator() && pool->GetAllocator()->InRegion(m_apOpenDialogs[i]))
            CloseDialog(m_apOpenDialogs[i]);
}

void gcUI::Replicate(gcReplication&) {}
void gcUI::WriteOpenDialogs(cBitStreamWriter&) const {}
void gcUI::ReadOpenDialogs(cBitStreamReader&) {}

gcUIDialog* gcUI::AsDialog(cObject* object) const { return DynamicCast<gcUIDialog>(object); }
void gcUI::UpdateDialog(gcUIDialog* dialog, cTime dt) const { dialog->Update(dt); }
void gcUI::DrawDialog(gcUIDialog* dialog, int layer) const { dialog->Draw(layer); }
bool gcUI::DialogPausesGame(const gcUIDialog* dialog) const { return dialog->PausesGame(); }
bool gcUI::DialogHidesCursor(const gcUIDialog* dialog) const { return dialog->HidesCursor(); }

gcUITextControl* gcUI::GetTextControl(gcUIDialog* dialog, uint32_t widget) const {
    return dialog ? DynamicCast<gcUITextControl>(dialog->Get(widget)) : nullptr;
}

gcUIDialog* gcUI::GetControlDialog(const gcUITextControl* control) const {
    return control ? control->GetDialog() : nullptr;
}

void gcUI::SetControlText(gcUITextControl* control, const gcStringRef& text) const { control->SetText(text); }
