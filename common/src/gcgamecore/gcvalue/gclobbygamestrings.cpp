/*
 * Reads the name or password of a game, either one the lobby lists at an index or the lobby's
 * local game, and writes them back in the hosted mode alone. Reading without a lobby, or with an
 * unknown mode or option, leaves the buffer as it was.
 */
#include "gcgamecore/gcvalue/gclobbygamestrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcLobbyGameStrings);

void gcLobbyGameStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nMode > MODE_HOSTED || m_nOption > OPTION_PASSWORD) return;
    nwGameInfo game;
    if (m_nMode == MODE_LISTED)
        lobby->GetGame(gcValue::ToIndex(m_pIndex.GetFloat()), game);
    else
        lobby->GetLocalGameInfo(game);
    if (m_nOption == OPTION_NAME)
        gcWidenField(out, size, game.m_szName);
    else
        gcWidenField(out, size, game.m_szPassword);
}

void gcLobbyGameStrings::SetText(const char16_t* text) {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nMode != MODE_HOSTED) return;
    nwGameInfo game;
    // The record can only be set as a whole here, so it is fetched first and the fields not edited
    // keep their values.
    lobby->GetLocalGameInfo(game);
    if (m_nOption == OPTION_NAME)
        gcNarrowText(game.m_szName, sizeof(game.m_szName), text);
    else if (m_nOption == OPTION_PASSWORD)
        gcNarrowText(game.m_szPassword, sizeof(game.m_szPassword), text);
    lobby->SetLocalGameInfo(game);
}

#if !defined(KG_FINAL)
void gcLobbyGameStrings::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyGame[", gcLobbyGameModeName(m_nMode), m_pIndex);
}
#endif
