/*
 * Fetches the mail message at the evaluated index into a local record and widens its subject for
 * option 0 or its text for option 1; other options, or no lobby, leave the buffer untouched.
 */
#include "gcgamecore/gcvalue/gclobbymailstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbymail.h"

cCLASS_STARTUP(gcLobbyMailStrings);

void gcLobbyMailStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption > 1) return;
    nwLobbyMail mail;
    lobby->GetMailMessage(gcValue::ToIndex(m_pIndex.GetFloat()), mail);
    if (m_nOption == 0)
        gcWidenField(out, size, mail.m_szSubject);
    else
        gcWidenField(out, size, mail.m_szText);
}

#if !defined(KG_FINAL)
void gcLobbyMailStrings::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyMail[", nullptr, m_pIndex);
}
#endif
