#pragma once
// A dialog of the user interface: the one loaded from data, or an open copy of it. Until the
// interface exists a dialog holds no widgets; its dialog flags say whether it pauses the game,
// can take the focus and hides the mouse cursor.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"

class gcUIWidget;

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

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // TODO(user interface): the dialog record; the cObject part is read and the rest skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    bool IsDataDialog() const { return (GetFlags() & OF_DATA_DIALOG) != 0; }
    // TODO(user interface): the widget table; no widget is focused, under the mouse or held.
    gcUIWidget* GetFocusedWidget() const { return nullptr; }
    gcUIWidget* GetMouseOverWidget() const { return nullptr; }
    gcUIWidget* Get(uint32_t widgetHandle) const;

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
    uint32_t m_nDialogFlags = 0;
    int m_nUpdates = 0;
};

cGROUP_CLASS(gcUIDialogGroup, gcUIDialog, 139);
