#pragma once
// Selects, adds, removes and counts the items of a list widget's subscriber.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDoUIListOp : public gcUIWidgetActionT<gcDoUIListOp, gcUIWidget> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUIListOp";
    static constexpr const char* DISPLAY_NAME = "UI List Op";
    static constexpr int TYPE_ID = 478;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoUIListOp(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // TODO(interface lists): the list widget's subscriber operations; until then it changes
    // nothing. It answers 0.0 in every case.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_value{this};
    uint32_t m_nOperation = 0;

    struct Record;
};

struct gcDoUIListOp::Record
    : cRecord<gcDoUIListOp, gcAction, gcDoUIListOp::VERSION, 2, cField<&gcDoUIListOp::m_widget>,
              cField<&gcDoUIListOp::m_value>, cField<&gcDoUIListOp::m_nOperation>> {};
