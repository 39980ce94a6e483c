/*
 * Writes the name of the current account, or of the one at an evaluated index, after the lobby has
 * put it in a local record. Without a lobby, or with an unknown option or mode, the buffer is left
 * as it was.
 */
#include "gcgamecore/gcvalue/gclobbyaccountstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyaccount.h"

cCLASS_STARTUP(gcLobbyAccountStrings);

void gcLobbyAccountStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption != 0 || m_nMode > MODE_INDEX) return;
    nwLobbyAccount account;
    if (m_nMode == MODE_CURRENT)
        lobby->GetCurrentAccount(account);
    else
        lobby->GetAccount(gcValue::ToIndex(m_pIndex.GetFloat()), account);
    gcWidenField(out, size, account.m_szName);
}

#if !defined(KG_FINAL)
void gcLobbyAccountStrings::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyAccount[", m_nMode == MODE_CURRENT ? "Current" : nullptr, m_pIndex);
}
#endif
