#pragma once
// Stores a player's avatar offset.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoPlayerSetAvatarOffset : public gcExpressionT<gcDoPlayerSetAvatarOffset, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayerSetAvatarOffset";
    static constexpr const char* DISPLAY_NAME = "Player Set Avatar Offset";
    static constexpr int TYPE_ID = 286;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_FLAGS = 0x80;

    explicit gcDoPlayerSetAvatarOffset(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The offset on the player: 1.0. A player outside 0..7: "PlayerSetAvatarOffset: Invalid player
    // [%i]. Must be within. (0 - 7)" and 0.0. A NaN or infinite component is stored as 0, which
    // the player's quantized replication can carry.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Player[%s].SetAvatarOffset( %s, %s, %s )": the player's and the offsets' texts.
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_offsetX{this};
    gcValueRef m_offsetY{this};
    gcValueRef m_offsetZ{this};
    gcValueRef m_player{this};

    struct Record;
    struct VisitOrder;
};

// The record leads with the player.
struct gcDoPlayerSetAvatarOffset::Record
    : cRecord<gcDoPlayerSetAvatarOffset, gcAction, gcDoPlayerSetAvatarOffset::VERSION, 1,
              cField<&gcDoPlayerSetAvatarOffset::m_player>, cField<&gcDoPlayerSetAvatarOffset::m_offsetX>,
              cField<&gcDoPlayerSetAvatarOffset::m_offsetY>, cField<&gcDoPlayerSetAvatarOffset::m_offsetZ>> {
};
struct gcDoPlayerSetAvatarOffset::VisitOrder
    : cVisitOrder<gcDoPlayerSetAvatarOffset::Record, cField<&gcDoPlayerSetAvatarOffset::m_offsetX>,
                  cField<&gcDoPlayerSetAvatarOffset::m_offsetY>,
                  cField<&gcDoPlayerSetAvatarOffset::m_offsetZ>,
                  cField<&gcDoPlayerSetAvatarOffset::m_player>> {};
