/*
 * Writes the name, for option 0, or the text, for option 1, of the lobby friend at the evaluated
 * index. A higher option or a missing lobby returns before the index is evaluated and leaves the
 * buffer alone.
 */
#include "gcgamecore/gcvalue/gclobbyfriendstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyfriend.h"

cCLASS_STARTUP(gcLobbyFriendStrings);

void gcLobbyFriendStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption > 1) return;
    nwLobbyFriend entry;
    lobby->GetFriend(gcValue::ToIndex(m_pIndex.GetFloat()), entry);
    if (m_nOption == 0)
        gcWidenField(out, size, entry.m_szName);
    else
        gcWidenField(out, size, entry.m_szText);
}

#if !defined(KG_FINAL)
void gcLobbyFriendStrings::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyFriend[", nullptr, m_pIndex);
}
#endif
