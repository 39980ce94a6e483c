#include "gcgamecore/gcvalue/gcvallobbygameinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbyGameInfo);

namespace {
namespace gcLobbyGameFields {

// Settings A-H by the record's order: the numbers that discovery carries are B (the version) to F
// (the map index) and flag G (the option flag); A and H (the start mark and the negotiation byte)
// stay on the host.
float A(const nwGameInfo& g) { return float(g.m_nStartOfGame); }
float B(const nwGameInfo& g) { return float(uint32_t(g.m_nGameVersion)); }
float C(const nwGameInfo& g) { return float(g.m_nSettingA); }
float D(const nwGameInfo& g) { return float(g.m_nMaxPlayers); }
float E(const nwGameInfo& g) { return float(g.m_nPlayers); }
float F(const nwGameInfo& g) { return float(g.m_nMapIndex); }
float G(const nwGameInfo& g) { return g.m_bOptionFlag ? 1.0f : 0.0f; }
float H(const nwGameInfo& g) { return g.m_nViaNegotiation != 0 ? 1.0f : 0.0f; }

using Code = gcValueCode<float (*)(const nwGameInfo&)>;
constexpr Code ENTRIES[] = {{0}, {1, &A}, {2, &B}, {3, &C}, {4, &D}, {5, &E}, {6, &F}, {7, &G}, {8, &H}};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcLobbyGameFields
}  // namespace

float gcValLobbyGameInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    const gcLobbyGameFields::Code* entry = gcLobbyGameFields::CODES.Find(m_nOption);
    if (!lobby || m_nMode > MODE_HOSTED) return 0.0f;
    nwGameInfo game;
    if (m_nMode == MODE_LISTED)
        lobby->GetGame(gcValue::ToIndex(m_pIndex.GetFloat()), game);
    else
        lobby->GetLocalGameInfo(game);
    return entry && entry->m_pRead ? entry->m_pRead(game) : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyGameInfo::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyGameInfo[", gcLobbyGameModeName(m_nMode), m_pIndex);
}
#endif
