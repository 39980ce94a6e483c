/*
 * Changes one setting of the local lobby game. Execute reads the whole record from the lobby, lets
 * the table row for the operation code overwrite a single field, and writes the record back, so
 * the other fields keep their values. Without a lobby it returns 0, otherwise 1.
 */
#include "gcgamecore/gcaction/gcdolobbyconfiguregame.h"

#include <iterator>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoLobbyConfigureGame);

namespace lobbyConfigureGame {
namespace {

// The record is a reference to the local one in Execute, so rows edit it in place. The value is
// evaluated only when a row calls Int or Flag.
struct Args {
    nwGameInfo& info;
    const gcValueRef& value;

    int32_t Int() const { return gcOperation::Int(value); }
    bool Flag() const { return gcOperation::Flag(value); }
};

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {gcDoLobbyConfigureGame::SET_MAX_PLAYERS, [](Args& a) { a.info.m_nMaxPlayers = a.Int(); }},
    {gcDoLobbyConfigureGame::SET_SETTING_A, [](Args& a) { a.info.m_nSettingA = a.Int(); }},
    {gcDoLobbyConfigureGame::SET_NOTHING},
    {gcDoLobbyConfigureGame::SET_OPTION_FLAG, [](Args& a) { a.info.m_bOptionFlag = a.Flag(); }},
    {gcDoLobbyConfigureGame::SET_MAP_INDEX, [](Args& a) { a.info.m_nMapIndex = a.Int(); }},
    {gcDoLobbyConfigureGame::SET_OPTION_FLAG2, [](Args& a) { a.info.m_bOptionFlag2 = a.Flag(); }},
    {gcDoLobbyConfigureGame::SET_OPTION_FLAG3, [](Args& a) { a.info.m_bOptionFlag3 = a.Flag(); }},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace lobbyConfigureGame

float gcDoLobbyConfigureGame::Execute() {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return 0.0f;
    // A lobby that leaves a field alone hands back no stack bytes.
    nwGameInfo info{};
    lobby->GetLocalGameInfo(info);
    lobbyConfigureGame::Args args{info, m_value};
    // The table's own result is dropped, and the record is written back even if no field changed,
    // as with SET_NOTHING.
    lobbyConfigureGame::OPERATIONS.Run(m_nOperation, args, 0.0f);
    lobby->SetLocalGameInfo(info);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoLobbyConfigureGame::Describe(cTextWriter& text) const {
    gcOperation::Line(text, "LobbyGame.Set%s( ").Value(m_value);
}
#endif
