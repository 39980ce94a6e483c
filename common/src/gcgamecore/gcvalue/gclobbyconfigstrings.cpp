/*
 * Reads and sets the lobby's player name, converting between its narrow text and the wide text of
 * string values. Without a lobby or with a nonzero option, neither direction does anything.
 */
#include "gcgamecore/gcvalue/gclobbyconfigstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcLobbyConfigStrings);

namespace {
constexpr int NAME_SIZE = 256;
}  // namespace

void gcLobbyConfigStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption != 0) return;
    char name[NAME_SIZE] = {};
    // The limit is one less than the buffer, so the zeroed last byte stays as terminator.
    lobby->GetPlayerName(name, NAME_SIZE - 1);
    gcWidenField(out, size, name);
}

void gcLobbyConfigStrings::SetText(const char16_t* text) {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption != 0) return;
    char name[NAME_SIZE - 1] = {};
    gcNarrowText(name, sizeof(name), text);
    lobby->SetPlayerName(name);
}

#if !defined(KG_FINAL)
void gcLobbyConfigStrings::Describe(cTextWriter& text) const { text.Append("Lobby[ ??? ]"); }
#endif
