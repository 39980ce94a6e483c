#pragma once
// The flags of a lobby friend by index, the friend test and the number of friends.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValLobbyFriendInfo : public gcExpressionT<gcValLobbyFriendInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyFriendInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby Friend Info";
    static constexpr int TYPE_ID = 453;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t OPTION_TEST = 13;
    static constexpr uint32_t OPTION_COUNT = 16;

    explicit gcValLobbyFriendInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Mode 0 only: the option's bit of the friend's flags (option 0: bit 0x1 clear), 13 the lobby's
    // friend test, 16 the number of friends; 0.0 otherwise or without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "FriendInfo.???" for option 16, else "FriendInfo[", the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nMode = 0;
    uint32_t m_nOption = 0;
    gcValueRef m_pIndex{this};

    struct Record;
};

struct gcValLobbyFriendInfo::Record
    : cRecord<gcValLobbyFriendInfo, gcValue, VERSION, VERSION, cField<&gcValLobbyFriendInfo::m_nMode>,
              cField<&gcValLobbyFriendInfo::m_nOption>, cField<&gcValLobbyFriendInfo::m_pIndex>> {};
