#pragma once
// A control of a dialog: a widget that takes part in the dialog's layout and input.
//
// Type "gcUIControl", "UI Control", id 513, parent gcUIWidget, made by id.
// TODO(user interface): drawing, input and the control's record; only the type exists here.

#include "gcgamecore/gcui/gcuiwidget.h"

class gcUIControl : public gcUIWidget {
public:
    static cType* Type();

    explicit gcUIControl(cBase* owner = nullptr) : gcUIWidget(owner) {}

    cType* GetType() const override;
    void CopyFrom(const cBase* source) override;
    // TODO(user interface): the control's drawing; nothing is drawn here.
    void Draw(eCamera*, const mVector4&, const mVector4&, float, float, float, uint32_t) override {}
};
