#pragma once
// Sets a widget's position, size, opacity, enabled and visible states and a control's state sprite, each by
// its bit of the mask.

#include <cstdint>

#include "gcgamecore/gcaction/gcuiwidgetaction.h"
#include "gcgamecore/gcgame/gcdesiredsprite.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class gcDoUISetState : public gcUIWidgetActionT<gcDoUISetState, gcUIWidget> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUISetState";
    static constexpr const char* DISPLAY_NAME = "UI Set State";
    static constexpr int TYPE_ID = 445;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoUISetState(cBase* owner = nullptr) : gcUIWidgetActionT(owner) {}

    // 0.0 without the widget, or for a size or sprite bit on a widget that is not a control (nothing
    // changes). Positions are clamped to what the widget stores; a NaN skips its own bit.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nMask = 0;
    gcValueRef m_x{this};
    gcValueRef m_y{this};
    gcValueRef m_width{this};
    gcValueRef m_height{this};
    gcValueRef m_opacity{this};
    gcValueRef m_enabled{this};
    gcValueRef m_visible{this};
    int32_t m_nSpriteState = 0;
    gcDesiredSprite m_sprite{this};

    struct Record;
};

struct gcDoUISetState::Record
    : cRecord<gcDoUISetState, gcAction, gcDoUISetState::VERSION, 1, cField<&gcDoUISetState::m_widget>,
              cField<&gcDoUISetState::m_nMask>, cField<&gcDoUISetState::m_x>, cField<&gcDoUISetState::m_y>,
              cField<&gcDoUISetState::m_width>, cField<&gcDoUISetState::m_height>,
              cField<&gcDoUISetState::m_opacity>, cField<&gcDoUISetState::m_enabled>,
              cField<&gcDoUISetState::m_visible>, cField<&gcDoUISetState::m_nSpriteState>,
              cField<&gcDoUISetState::m_sprite>> {};
