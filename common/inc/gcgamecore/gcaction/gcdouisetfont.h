/*
 * A script action on one text control: the base template holds the widget selection, this class
 * adds only the font handle, and the record lists both.
 */
#pragma once
// Sets a text control's font.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/emodels/efont.h"
#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

class gcDoUISetFont : public gcUIWidgetActionT<gcDoUISetFont, gcUITextControl> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetFont";
    static constexpr const char* DISPLAY_NAME = "UI Set Font";
    static constexpr int TYPE_ID = 236;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoUISetFont(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the control; a new font asks for a layout.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    cHandleT<eFont> m_hFont;

    struct Record;
};

// Version 1 is both the current and the oldest layout here, so neither field carries a starting
// version of its own, unlike the later fields of gcDoUISetSprite.
struct gcDoUISetFont::Record : cRecord<gcDoUISetFont, gcAction, gcDoUISetFont::VERSION, 1,
                                       cField<&gcDoUISetFont::m_widget>, cField<&gcDoUISetFont::m_hFont>> {};
