#pragma once
// Sets one of a text control's four text colours.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "mmath/mcolor.h"

class gcDoUISetTextColor : public gcUIWidgetActionT<gcDoUISetTextColor, gcUITextControl> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetTextColor";
    static constexpr const char* DISPLAY_NAME = "UI Set Text Color";
    static constexpr int TYPE_ID = 506;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoUISetTextColor(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the control; else 1.0, also for a slot outside 0..3 (nothing changes).
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    // 0 to 3; another slot changes nothing.
    int32_t m_nSlot = 0;
    mColor m_color{0xFFFFFFFFu};

    struct Record;
};

struct gcDoUISetTextColor::Record
    : cRecord<gcDoUISetTextColor, gcAction, gcDoUISetTextColor::VERSION, 1,
              cField<&gcDoUISetTextColor::m_widget>, cField<&gcDoUISetTextColor::m_nSlot>,
              cField<&gcDoUISetTextColor::m_color>> {};
