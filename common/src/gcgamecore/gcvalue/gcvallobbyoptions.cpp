/*
 * Reads and writes two on-off options of the lobby. Both directions find the option's row in the
 * same table and call its getter or setter on the current lobby; without a lobby or a matching
 * row, a read gives 0 and a write does nothing.
 */
#include "gcgamecore/gcvalue/gcvallobbyoptions.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbyOptions);

namespace {
namespace gcLobbyOptions {

bool GetA(nwILobby& l) { return l.GetOptionA(); }
bool GetB(nwILobby& l) { return l.GetOptionB(); }
void SetA(nwILobby& l, bool b) { l.SetOptionA(b); }
void SetB(nwILobby& l, bool b) { l.SetOptionB(b); }

using Code = gcValueCode<bool (*)(nwILobby&), void (*)(nwILobby&, bool)>;
// Both functions are required in each row, because callers test only that the row exists.
constexpr Code ENTRIES[] = {{0, &GetA, &SetA}, {1, &GetB, &SetB}};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcLobbyOptions
}  // namespace

float gcValLobbyOptions::Execute() {
    nwILobby* lobby = gcGetLobby();
    const gcLobbyOptions::Code* entry = gcLobbyOptions::CODES.Find(m_nOption);
    return lobby && entry && entry->m_pRead(*lobby) ? 1.0f : 0.0f;
}

void gcValLobbyOptions::SetValue(float value) {
    nwILobby* lobby = gcGetLobby();
    const gcLobbyOptions::Code* entry = gcLobbyOptions::CODES.Find(m_nOption);
    // Any number other than 0 switches the option on, so 0.5 and -1 count as true.
    if (lobby && entry) entry->m_pAssign(*lobby, value != 0.0f);
}

#if !defined(KG_FINAL)
void gcValLobbyOptions::Describe(cTextWriter& text) const { text.Append("LobbyOptions[???]"); }
#endif
