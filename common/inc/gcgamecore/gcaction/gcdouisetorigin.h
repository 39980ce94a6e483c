#pragma once
// Sets the origin of a widget, or of its dialog with the dialog flag.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDoUISetOrigin : public gcUIWidgetActionT<gcDoUISetOrigin, gcUIWidget> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetOrigin";
    static constexpr const char* DISPLAY_NAME = "UI Set Origin";
    static constexpr int TYPE_ID = 230;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoUISetOrigin(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 1.0 in every case, also when neither the widget nor the dialog resolves.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOrigin = 5;
    bool m_bDialog = false;

    struct Record;
};

struct gcDoUISetOrigin::Record
    : cRecord<gcDoUISetOrigin, gcAction, gcDoUISetOrigin::VERSION, 1, cField<&gcDoUISetOrigin::m_widget>,
              cField<&gcDoUISetOrigin::m_nOrigin>, cField<&gcDoUISetOrigin::m_bDialog>> {};
