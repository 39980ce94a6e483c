/*
 * Compares one of four lobby numbers with an expected value and gives 1 on a match. The query
 * picks the reader from a table; without a lobby or a row the answer is 0, whatever was expected.
 */
#include "gcgamecore/gcvalue/gcvallobbystatus.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbyStatus);

namespace {
namespace gcLobbyStatusQueries {

int A(nwILobby& l) { return l.GetLobbyStatusA(); }
int B(nwILobby& l) { return l.GetLobbyStatusB(); }
int C(nwILobby& l) { return l.GetLobbyStatusC(); }
int Selected(nwILobby& l) { return l.GetSelectedScoreboard(); }

using Code = gcValueCode<int (*)(nwILobby&)>;
// Rows must have a reader, as Execute calls it after testing only the row.
constexpr Code ENTRIES[] = {{0, &A}, {1, &B}, {2, &C}, {3, &Selected}};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcLobbyStatusQueries
}  // namespace

float gcValLobbyStatus::Execute() {
    nwILobby* lobby = gcGetLobby();
    const gcLobbyStatusQueries::Code* entry = gcLobbyStatusQueries::CODES.Find(m_nQuery);
    if (!lobby || !entry) return 0.0f;
    // The reader returns a signed int; comparing in 64 bits means -1 cannot match 4294967295.
    return int64_t(entry->m_pRead(*lobby)) == int64_t(m_nExpected) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyStatus::Describe(cTextWriter& text) const {
    text.Append("LobbyStatus[???][");
    if (gcLobbyStatusQueries::CODES.Find(m_nQuery)) text.Append("???]");
}
#endif
