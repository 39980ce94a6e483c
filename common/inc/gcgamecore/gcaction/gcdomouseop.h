#pragma once
// Drives the mouse's selection box and its cursor sprite.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/erender/ematerial.h"
#include "gcgamecore/gcgame/gcdesiredsprite.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "mmath/mcolor.h"

class gcDoMouseOp : public gcExpressionT<gcDoMouseOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoMouseOp";
    static constexpr const char* DISPLAY_NAME = "Mouse Operation";
    static constexpr int TYPE_ID = 524;
    static constexpr uint32_t VERSION = 2;

    enum eOperation : int32_t {
        OP_BEGIN_SELECTION = 0,   // the box active with the colour and material, at the mouse
        OP_UPDATE_SELECTION = 1,  // the box's second corner to the mouse
        OP_END_SELECTION = 2,     // the box inactive, its material released
        OP_SET_CURSOR = 3,        // the sprite (null clears it) as the cursor
        OP_GAME_CURSOR = 4,       // the game's own cursor sprite as the cursor
    };

    explicit gcDoMouseOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 0.0 in every case; operation 4 without a game changes nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Mouse.???( ", the sprite's text and " " for operation 3, then ")".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_BEGIN_SELECTION;
    mColor m_color{0xFFFFFFFFu};
    cHandleT<eMaterial> m_hMaterial;
    gcDesiredSprite m_sprite{this};

    struct Record;
};

struct gcDoMouseOp::Record : cRecord<gcDoMouseOp, gcAction, gcDoMouseOp::VERSION, 1,
                                     cField<&gcDoMouseOp::m_nOperation>, cField<&gcDoMouseOp::m_color>,
                                     cField<&gcDoMouseOp::m_hMaterial>, cField<&gcDoMouseOp::m_sprite, 2>> {};
