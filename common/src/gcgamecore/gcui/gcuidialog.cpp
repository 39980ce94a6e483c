#include "gcgamecore/gcui/gcuidialog.h"

#include "ccore/cclass.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcobjectpart.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuiwidget.h"

cCLASS_TYPE(gcUIDialog, "Dialog", 129, cObject);
cCLASS_STARTUP(gcUIDialogGroup);

#if !defined(KG_FINAL)
void gcUIDialog::Write(cFile& file) const { gcObjectPart::Write(*this, file); }
#endif
bool gcUIDialog::Read(cFile& file, cMemPool* pool) { return gcObjectPart::Read(*this, file, pool); }
void gcUIDialog::CopyFrom(const cBase* source) { gcObjectPart::Copy(*this, source); }

gcUIDialog::~gcUIDialog() {
    for (int i = 0; i < m_Widgets.GetSize(); ++i)
        if (m_Widgets[i]) m_Widgets[i]->m_pDialog = nullptr;
}

uint32_t gcUIDialog::AddWidget(gcUIWidget* widget) {
    const int index = m_Widgets.GetSize();
    if (!widget || index > static_cast<int>(WidgetPair::MAX_INDEX)) return 0;
    WidgetPair pair;
    widget->m_nHandle = pair.Set(static_cast<uint32_t>(index));
    widget->m_pDialog = this;
    m_Widgets.Add(widget);
    return widget->m_nHandle;
}

uint32_t gcUIDialog::AddWidgetCopy(gcUIWidget* widget, const gcUIWidget& source) {
    const uint32_t handle = source.GetHandle();
    const int index = static_cast<int>(handle & WidgetPair::MAX_INDEX);
    if (!widget || handle == 0) return 0;
    if (index >= m_Widgets.GetSize()) m_Widgets.SetSize(index + 1, nullptr);
    if (m_Widgets[index]) return 0;
    widget->m_nHandle = handle;
    widget->m_pDialog = this;
    m_Widgets[index] = widget;
    return handle;
}

void gcUIDialog::ForgetWidget(const gcUIWidget* widget) {
    for (int i = 0; i < m_Widgets.GetSize(); ++i)
        if (m_Widgets[i] == widget) m_Widgets[i] = nullptr;
}

gcUIWidget* gcUIDialog::FindWidget(uint32_t widgetHandle, int offset) const {
    if (widgetHandle == 0) return nullptr;
    const int index = static_cast<int>(widgetHandle & WidgetPair::MAX_INDEX);
    if (index >= m_Widgets.GetSize() || !m_Widgets[index] || m_Widgets[index]->GetHandle() != widgetHandle)
        return nullptr;
    const int place = index + offset;
    return place >= 0 && place < m_Widgets.GetSize() ? m_Widgets[place] : nullptr;
}

gcUIWidget* gcUIDialog::Get(uint32_t widgetHandle) const { return FindWidget(widgetHandle, 0); }

gcUIWidget* gcUIDialog::GetSubItem(WidgetPair widget, int offset) const {
    return FindWidget(widget.GetValue(), offset);
}

gcUIWidgetRef gcUIDialog::GetSubHandle(WidgetPair widget, int offset) const {
    const gcUIWidget* found = GetSubItem(widget, offset);
    return gcUIWidgetRef(this, found ? WidgetPair(found->GetHandle()) : WidgetPair());
}

gcUIWidget* gcUIDialog::GetInstanceWidget(uint32_t widgetHandle) const {
    const gcUIDialog* instance = IsDataDialog() ? gcUI::GetGlobal().GetDialogInstance(this) : this;
    return instance ? instance->Get(widgetHandle) : nullptr;
}

gcUIWidget* gcUIDialog::GetFocusedWidget() const { return GetInstanceWidget(m_nFocusedWidget); }

gcUIWidget* gcUIDialog::GetMouseOverWidget() const { return GetInstanceWidget(m_nMouseOverWidget); }

void gcUIDialog::Update(cTime) { ++m_nUpdates; }
void gcUIDialog::Draw(int) {}

bool gcUIDialog::PausesGame() const {
    if (!(m_nDialogFlags & DLGF_PAUSEGAME)) return false;
    return !(m_nDialogFlags & DLGF_NETNOPAUSE) || !(gcNetGame::IsNetGame() && gcNetGame::IsServer());
}
