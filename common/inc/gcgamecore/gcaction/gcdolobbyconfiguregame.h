#pragma once
// Changes one member of the description of the game this machine hosts.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoLobbyConfigureGame : public gcExpressionT<gcDoLobbyConfigureGame, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLobbyConfigureGame";
    static constexpr const char* DISPLAY_NAME = "Lobby Configure Game";
    static constexpr int TYPE_ID = 394;
    static constexpr uint32_t VERSION = 2;

    enum eSetting : int32_t {
        SET_MAX_PLAYERS = 0,
        SET_SETTING_A = 1,
        SET_NOTHING = 2,
        SET_OPTION_FLAG = 3,
        SET_MAP_INDEX = 4,
        SET_OPTION_FLAG2 = 5,
        SET_OPTION_FLAG3 = 6,
    };

    explicit gcDoLobbyConfigureGame(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The lobby's local game description with the chosen member set from the value, handed back
    // to the lobby (which stores only a change): 1.0. Without a lobby 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyGame.Set???( " and the value's text, " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = SET_SETTING_A;
    gcValueRef m_value{this};

    struct Record;
};

struct gcDoLobbyConfigureGame::Record
    : cRecord<gcDoLobbyConfigureGame, gcAction, gcDoLobbyConfigureGame::VERSION, 2,
              cField<&gcDoLobbyConfigureGame::m_nOperation>, cField<&gcDoLobbyConfigureGame::m_value>> {};
