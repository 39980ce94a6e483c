/*
 * A script action that puts a chosen sprite into one state slot of a control. The base template
 * supplies the widget selection, while the fields here give the slot, the sprite and some later
 * options. The record ties each field to the versions that hold it.
 */
#pragma once
// Replaces one of a control's three state sprites.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcgame/gcdesiredsprite.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcuicontrol.h"

class gcDoUISetSprite : public gcUIWidgetActionT<gcDoUISetSprite, gcUIControl> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetSprite";
    static constexpr const char* DISPLAY_NAME = "UI Set Sprite";
    static constexpr int TYPE_ID = 367;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoUISetSprite(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the control, without the sprite (silently) or for a state outside 0..2.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    // 0 to 2.
    int32_t m_nState = 0;
    gcDesiredSprite m_sprite{this};
    bool m_bGamerPicture = false;
    // Stored and copied; nothing uses them.
    bool m_bFlag2 = true;
    bool m_bFlag3 = false;
    gcValueRef m_value{this};

    struct Record;
};

// The number behind a field is the first version that has it: a version 1 record holds only the
// widget, state and sprite, and a version 2 record adds the three flags and the value.
struct gcDoUISetSprite::Record
    : cRecord<gcDoUISetSprite, gcAction, gcDoUISetSprite::VERSION, 1, cField<&gcDoUISetSprite::m_widget>,
              cField<&gcDoUISetSprite::m_nState>, cField<&gcDoUISetSprite::m_sprite>,
              cField<&gcDoUISetSprite::m_bGamerPicture, 2>, cField<&gcDoUISetSprite::m_bFlag2, 2>,
              cField<&gcDoUISetSprite::m_bFlag3, 2>, cField<&gcDoUISetSprite::m_value, 2>> {};
