/*
 * Writes the name of the lobby user at the evaluated index, fetched into a local record first.
 * Without a lobby or with a nonzero option it returns before evaluating the index and writes
 * nothing.
 */
#include "gcgamecore/gcvalue/gclobbyuserstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyuser.h"

cCLASS_STARTUP(gcLobbyUserStrings);

void gcLobbyUserStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption != 0) return;
    nwLobbyUser user;
    lobby->GetLobbyUser(gcValue::ToIndex(m_pIndex.GetFloat()), user);
    gcWidenField(out, size, user.m_szName);
}

#if !defined(KG_FINAL)
void gcLobbyUserStrings::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyUser[", nullptr, m_pIndex);
}
#endif
