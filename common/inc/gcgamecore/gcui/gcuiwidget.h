#pragma once
// A control of a dialog. The dialog that adds a widget gives it its handle inside the dialog.

#include <cstdint>

#include "ccore/cnamed.h"

class gcUIDialog;

class gcUIWidget : public cNamed {
public:
    // Only the widget classes are made by id.
    using TypeWithoutCreator = gcUIWidget;

    // "gcUIWidget", "UI Widget", id 132, parent cNamed, not made by id.
    static cType* Type();

    explicit gcUIWidget(cBase* owner = nullptr) : cNamed(owner) {}
    // Leaves its dialog's table.
    ~gcUIWidget() override;

    cType* GetType() const override;

    // The dialog that holds the widget; null before a dialog adds it.
    gcUIDialog* GetDialog() const { return m_pDialog; }
    // The widget's handle inside its dialog (index and serial, gcUIDialog::AddWidget); 0 before.
    uint32_t GetHandle() const { return m_nHandle; }

private:
    friend class gcUIDialog;

    gcUIDialog* m_pDialog = nullptr;
    uint32_t m_nHandle = 0;
};
