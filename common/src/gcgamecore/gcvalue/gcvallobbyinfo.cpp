/*
 * Reads one fact about the lobby as a float, chosen by a numeric option. Execute finds the
 * option's row and calls its reader on the current lobby; yes-or-no answers become 1 or 0 and
 * numbers are converted directly. Nothing here can be assigned.
 */
#include "gcgamecore/gcvalue/gcvallobbyinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbyInfo);

namespace {
namespace gcLobbyInfoQueries {

// Turns a yes-or-no answer into the 1 or 0 that scripts compare against.
float Truth(bool b) { return b ? 1.0f : 0.0f; }
float Games(nwILobby& l) { return float(l.GetNumGames()); }
float Hosting(nwILobby& l) { return Truth(l.IsHosting()); }
// Passes the number through instead of reducing it to 1 or 0, as the readers for options 0, 6, 13
// and 14 also do.
float Info2(nwILobby& l) { return float(l.LobbyInfo2()); }
float Info4(nwILobby& l) { return Truth(l.LobbyInfo4()); }
float Info5(nwILobby& l) { return Truth(l.LobbyInfo5()); }
float LastError(nwILobby& l) { return float(l.GetLastError()); }
float Info7(nwILobby& l) { return Truth(l.LobbyInfo7()); }
float Info8(nwILobby& l) { return Truth(l.LobbyInfo8()); }
float Info9(nwILobby& l) { return Truth(l.LobbyInfo9()); }
float Info10(nwILobby& l) { return Truth(l.LobbyInfo10()); }
float Info11(nwILobby& l) { return Truth(l.LobbyInfo11()); }
float Info12(nwILobby& l) { return Truth(l.LobbyInfo12()); }
float Info13(nwILobby& l) { return l.LobbyInfo13(); }
float Info14(nwILobby& l) { return float(l.LobbyInfo14()); }
float Info15(nwILobby& l) { return Truth(l.LobbyInfo15()); }
float Info17(nwILobby& l) { return Truth(l.LobbyInfo17()); }

// Options 3 and 16 read nothing; 18 names a test this lobby does not have.
using Code = gcValueCode<float (*)(nwILobby&)>;
// Rows with a code alone keep the option known to the table but have no reader, so whoever uses a
// row must test its reader first.
constexpr Code ENTRIES[] = {
    {0, &Games},   {1, &Hosting}, {2, &Info2}, {3},           {4, &Info4},   {5, &Info5},   {6, &LastError},
    {7, &Info7},   {8, &Info8},   {9, &Info9}, {10, &Info10}, {11, &Info11}, {12, &Info12}, {13, &Info13},
    {14, &Info14}, {15, &Info15}, {16},        {17, &Info17}, {18},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcLobbyInfoQueries
}  // namespace

float gcValLobbyInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    const gcLobbyInfoQueries::Code* entry = gcLobbyInfoQueries::CODES.Find(m_nOption);
    // The tests run left to right: no lobby, an unlisted option and a row without a reader each
    // end in 0 before the call is made.
    return lobby && entry && entry->m_pRead ? entry->m_pRead(*lobby) : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyInfo::Describe(cTextWriter& text) const { text.Append("LobbyInfo[???]"); }
#endif
