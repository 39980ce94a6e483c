#pragma once
// A dialog of the user interface: the one loaded from data, or an open copy of it. Until the
// interface exists a dialog holds no widgets.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"

class gcUIWidget;

class gcUIDialog : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Dialogs";
    static constexpr const char* TYPE_EXTENSION = "dlg";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    // Object flag of the dialog loaded from data; open dialogs are copies without it.
    static constexpr uint16_t OF_DATA_DIALOG = 1u << 9;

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
};

cGROUP_CLASS(gcUIDialogGroup, gcUIDialog, 139);
