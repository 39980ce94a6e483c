/*
 * Runs one of fifteen lobby scoreboard calls, chosen by a script's operation code. Execute gathers
 * the operands into an Args, reading an id only for codes whose row uses it, and the table row
 * with that code passes them to the lobby. Ids come from numeric values or from text, as
 * m_nIdsAsText says. Describe leans on the same two id predicates, so a new row has to be matched
 * there and in the operand lists of Describe.
 */
#include "gcgamecore/gcaction/gcdolobbyscoreboardop.h"

#include <iterator>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoLobbyScoreboardOp);

namespace lobbyScoreboardOp {
namespace {

struct Args {
    // A reference, so an Args can be built only after the null check on the lobby.
    nwILobby& lobby;
    uint32_t s;
    uint32_t c;
    int32_t x;
    int32_t y;
};

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {0, [](Args& a) { a.lobby.AddScoreboard(a.s); }},
    {1, [](Args& a) { a.lobby.RemoveScoreboard(a.s); }},
    {2, [](Args& a) { a.lobby.AddScoreboardRowColumn(a.s, a.c); }},
    {3, [](Args& a) { a.lobby.RemoveScoreboardRowColumn(a.s, a.c); }},
    {4, [](Args& a) { a.lobby.SetScoreboardValue(a.s, a.x, a.c, static_cast<int64_t>(a.y)); }},
    {5, [](Args& a) { a.lobby.ScoreboardOp5(a.x, 0); }},
    {6, [](Args& a) { a.lobby.ScoreboardOp6(a.x); }},
    {7, [](Args& a) { a.lobby.ScoreboardOp7(a.x); }},
    {8, [](Args& a) { a.lobby.ScoreboardOp8(a.x, a.y); }},
    {9, [](Args& a) { a.lobby.SelectScoreboard(a.s); }},
    {10, [](Args& a) { a.lobby.AddScoreboardValueColumn(a.s, a.c); }},
    {11, [](Args& a) { a.lobby.RemoveScoreboardValueColumn(a.s, a.c); }},
    {12, [](Args& a) { a.lobby.ScoreboardOp12(); }},
    {13, [](Args& a) { a.lobby.ScoreboardOp13(a.s, a.x, a.y); }},
    {14, [](Args& a) { a.lobby.ScoreboardOp14(a.s, a.x, a.y); }},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

// The rows of these codes never read s; code 12 reads no operand at all.
bool TakesNoIds(int32_t op) { return gcOperation::IsOneOf(op, {5, 6, 7, 8, 12}); }
bool TakesSecondId(int32_t op) { return gcOperation::IsOneOf(op, {2, 3, 4, 10, 11}); }

}  // namespace
}  // namespace lobbyScoreboardOp

// The id from its value, or with ids as text the number at the start of its text.
static uint32_t ScoreboardId(bool asText, const gcValueRef& value, const gcStringValue* text) {
    if (!asText) return static_cast<uint32_t>(gcOperation::Int(value));
    // A uint32_t needs at most ten digits, so twenty characters leave room to spare.
    char digits[20];
    gcOperation::Text(text, digits, sizeof(digits));
    return static_cast<uint32_t>(gcOperation::LeadingNumber(digits));
}

float gcDoLobbyScoreboardOp::Execute() {
    using namespace lobbyScoreboardOp;
    nwILobby* lobby = nwNetwork::GetLobby();
    // An unknown code stops here, before any operand is read.
    if (!lobby || !OPERATIONS.Row(m_nOperation)) return 0.0f;
    Args args{*lobby, 0, 0, gcOperation::Int(m_valueX), gcOperation::Int(m_valueY)};
    if (!TakesNoIds(m_nOperation))
        args.s = ScoreboardId(m_nIdsAsText != 0, m_scoreboard, m_pScoreboardText.Get());
    // Code 4 ends up with both ids as well as x and y; code 0 fills s and leaves c at 0.
    if (TakesSecondId(m_nOperation)) args.c = ScoreboardId(m_nIdsAsText != 0, m_second, m_pSecondText.Get());
    return OPERATIONS.Run(m_nOperation, args, 0.0f);
}

#if !defined(KG_FINAL)
void gcDoLobbyScoreboardOp::Describe(cTextWriter& text) const {
    using namespace lobbyScoreboardOp;
    const int32_t op = m_nOperation;
    const bool asText = m_nIdsAsText != 0;
    gcOperation::Line line(text, "Scoreboard.%s( ");
    // The value comes ahead of the ids, so code 4 lists x, first id, second id, y, which is not
    // the argument order of its lobby call.
    if (gcOperation::IsOneOf(op, {4, 5, 6, 7, 8, 13, 14})) line.Value(m_valueX);
    if (!TakesNoIds(op)) asText ? line.String(m_pScoreboardText.Get()) : line.Value(m_scoreboard);
    if (TakesSecondId(op)) asText ? line.String(m_pSecondText.Get()) : line.Value(m_second);
    if (gcOperation::IsOneOf(op, {4, 8, 13, 14})) line.Value(m_valueY);
}
#endif
