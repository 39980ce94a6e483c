/*
 * Decides whether two game records are equal, field by field. nwLobby::SetLocalGameInfo relies on
 * this to skip a local record that has not changed.
 */
#include "nwnetwork/nwgameinfo.h"

#include <cstring>

namespace {

// Texts compare up to their terminators; an unterminated one ends at its size.
bool SameText(const char* a, const char* b, size_t size) { return std::strncmp(a, b, size) == 0; }

}  // namespace

bool nwGameInfo::operator==(const nwGameInfo& other) const {
    // The id comes first, so records with different ids differ at once. Age counts as well, so two
    // otherwise equal records with different ages are unequal.
    return m_nId == other.m_nId && SameText(m_szName, other.m_szName, sizeof(m_szName)) &&
           SameText(m_szPassword, other.m_szPassword, sizeof(m_szPassword)) &&
           m_nViaNegotiation == other.m_nViaNegotiation && m_bOptionFlag == other.m_bOptionFlag &&
           m_hostAddress == other.m_hostAddress && m_age.GetTicks() == other.m_age.GetTicks() &&
           m_nGameVersion == other.m_nGameVersion && m_nSettingA == other.m_nSettingA &&
           m_nMaxPlayers == other.m_nMaxPlayers && m_nPlayers == other.m_nPlayers &&
           m_nMapIndex == other.m_nMapIndex && m_bOptionFlag2 == other.m_bOptionFlag2 &&
           m_bOptionFlag3 == other.m_bOptionFlag3 && m_nStartOfGame == other.m_nStartOfGame;
}
