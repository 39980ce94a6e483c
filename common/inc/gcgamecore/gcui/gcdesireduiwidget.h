#pragma once
// A desired object naming a widget: a fixed widget of a dialog, a slot of the running script, the
// focused control or the control under the mouse (gcDesiredUIWidgetHelper). Its relationship is
// written, read, copied and visited but never resolved or described.
//
// Type "gcDesiredUIWidget", "Desired UIWidget", id 489, parent gcDesiredObject, made by id. Its
// record is a version-1 block (1 only): the gcDesiredObject record, then the helper's.

#include <cstdint>

#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcui/gcdesireduiwidgethelper.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDesiredUIWidget : public gcDesiredObject {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcDesiredUIWidget(cBase* owner = nullptr) : gcDesiredObject(owner) {}
    gcDesiredUIWidget& operator=(const gcDesiredUIWidget& source);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base rule, then the fixed widget's dialog.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The relationship deep, the helper as it is.
    void CopyFrom(const cBase* source) override;

    // The helper's widget (ResolveWidget with the gcUIWidget type).
    cBase* Resolve(bool bReport) const override;
    void Describe(cTextWriter& text) const override;
    cType* GetObjectType() const override;

    gcUIWidget* ResolveAs(bool bReport) const { return static_cast<gcUIWidget*>(Resolve(bReport)); }

    gcDesiredUIWidgetHelper m_Helper;
};
