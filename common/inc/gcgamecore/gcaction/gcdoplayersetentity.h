#pragma once
// Binds a player to the entity it plays. The avatar is shared game state: a network client leaves
// it to the server, whose player state brings it.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoPlayerSetEntity : public gcExpressionT<gcDoPlayerSetEntity, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayerSetEntity";
    static constexpr const char* DISPLAY_NAME = "Player Set Entity";
    static constexpr int TYPE_ID = 167;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoPlayerSetEntity(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The selected entity (reported when it selects none, which unbinds the player) becomes the
    // player's: 1.0. On a network client: 0.0 and nothing changed. A player outside 0..7:
    // "PlayerSetEntity: Invalid player [%i]. Must be within. (0 - 7)" and 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Player[%s].SetEntity( %s )": the player's and the entity's texts.
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_player{this};
    gcDesiredEntity m_entity{this};

    struct Record;
};

struct gcDoPlayerSetEntity::Record
    : cRecord<gcDoPlayerSetEntity, gcAction, gcDoPlayerSetEntity::VERSION, 2,
              cField<&gcDoPlayerSetEntity::m_player>, cField<&gcDoPlayerSetEntity::m_entity>> {};
