#pragma once
// A control of a dialog. Until the interface exists a widget belongs to no dialog.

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

    cType* GetType() const override;

    // TODO(user interface): the dialog that holds the widget and the widget's id inside it.
    gcUIDialog* GetDialog() const { return nullptr; }
    uint32_t GetHandle() const { return 0; }
};
