#pragma once
// A dialog of the user interface: the one loaded from data, or an open copy of it. It holds a table
// of widgets, each named by a handle of its index (low 16 bits) and a serial (high 16 bits), and
// the handles of its focused widget and of the widget under the mouse; its dialog flags say whether
// it pauses the game, can take the focus and hides the mouse cursor.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandlepair.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "ccore/ctime.h"

class gcUIDialog;
class gcUIWidget;
using gcUIWidgetRef = cSubHandle<gcUIDialog, gcUIWidget>;

class gcUIDialog : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Dialogs";
    static constexpr const char* TYPE_EXTENSION = "dlg";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    // Object flag of the dialog loaded from data; open dialogs are copies without it.
    static constexpr uint16_t OF_DATA_DIALOG = 1u << 9;
    // Dialog flags.
    static constexpr uint32_t DLGF_PAUSEGAME = 0x2;
    static constexpr uint32_t DLGF_NOFOCUS = 0x200;
    static constexpr uint32_t DLGF_NETNOPAUSE = 0x4000;
    static constexpr uint32_t DLGF_NEVERFOCUS = 0x10000;
    static constexpr uint32_t DLGF_NOCURSOR = 0x40000;

    // "gcUIDialog", "Dialog", id 129, parent cObject, in "Dialogs" with extension "dlg", flags 5.
    static cType* Type();

    explicit gcUIDialog(cBase* owner = nullptr) : cObject(owner) {}
    // Its widgets belong to no dialog any more.
    ~gcUIDialog() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // TODO(user interface): the dialog record; the cObject part is read and the rest skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    using WidgetPair = cHandlePair<gcUIWidget>;

    bool IsDataDialog() const { return (GetFlags() & OF_DATA_DIALOG) != 0; }
    // TODO(user interface): the dialog record fills the widget table; until then callers add them.
    // Adds the widget (not owned) and answers its new handle; 0 when the table is full.
    uint32_t AddWidget(gcUIWidget* widget);
    // Adds the widget of an open copy at the place and with the handle of the data dialog's widget it
    // copies; 0 when that place is taken.
    uint32_t AddWidgetCopy(gcUIWidget* widget, const gcUIWidget& source);
    int GetNumWidgets() const { return m_Widgets.GetSize(); }
    // The widget of the handle; null for an index outside the table or a widget there that holds
    // another handle.
    gcUIWidget* Get(uint32_t widgetHandle) const;
    // The focused widget and the one under the mouse, looked up in the open instance of a data
    // dialog (gcUI::GetDialogInstance); null when none.
    gcUIWidget* GetFocusedWidget() const;
    gcUIWidget* GetMouseOverWidget() const;
    void SetFocusedWidget(uint32_t widgetHandle) { m_nFocusedWidget = widgetHandle; }
    void SetMouseOverWidget(uint32_t widgetHandle) { m_nMouseOverWidget = widgetHandle; }
    // The data dialog an open copy was spawned from; null for a dialog that is no copy.
    gcUIDialog* GetSpawnedFrom() const { return m_pSpawnedFrom; }
    void SetSpawnedFrom(gcUIDialog* dialog) { m_pSpawnedFrom = dialog; }

    // Empties the widget's place; a widget going away calls it.
    void ForgetWidget(const gcUIWidget* widget);

    // The owner operations of widget references (ccore/csubhandle.h); offsets move the index.
    bool HasSubItem(WidgetPair widget, int offset) const { return GetSubItem(widget, offset) != nullptr; }
    gcUIWidget* GetSubItem(WidgetPair widget, int offset) const;
    gcUIWidgetRef GetSubHandle(WidgetPair widget, int offset) const;

    // TODO(user interface): transitions, input and widgets; the update only counts the updates.
    void Update(cTime dt);
    // TODO(user interface): drawing; a dialog draws nothing yet.
    void Draw(int layer);
    // Flag 2, unless flag 0x4000 exempts it while this machine serves a network game.
    bool PausesGame() const;
    // Neither flag 0x10000 nor 0x200.
    bool TakesFocus() const { return (m_nDialogFlags & (DLGF_NEVERFOCUS | DLGF_NOFOCUS)) == 0; }
    bool HidesCursor() const { return (m_nDialogFlags & DLGF_NOCURSOR) != 0; }
    uint32_t GetDialogFlags() const { return m_nDialogFlags; }
    void SetDialogFlags(uint32_t flags) { m_nDialogFlags = flags; }
    int GetUpdateCount() const { return m_nUpdates; }

private:
    // The widget at the handle's place offset on, when the handle names the one it holds.
    gcUIWidget* FindWidget(uint32_t widgetHandle, int offset) const;
    // The widget of a handle in the open instance of this dialog.
    gcUIWidget* GetInstanceWidget(uint32_t widgetHandle) const;

    cArray<gcUIWidget*> m_Widgets;
    gcUIDialog* m_pSpawnedFrom = nullptr;
    uint32_t m_nFocusedWidget = 0;
    uint32_t m_nMouseOverWidget = 0;
    uint32_t m_nDialogFlags = 0;
    int m_nUpdates = 0;
};

cGROUP_CLASS(gcUIDialogGroup, gcUIDialog, 139);
