/*
 * Reads the number of lobby mails, or tests one flag of the mail at a given index. No lobby or an
 * unlisted option gives 0.
 */
#include "gcgamecore/gcvalue/gcvallobbymailinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbymail.h"

cCLASS_STARTUP(gcValLobbyMailInfo);

namespace {
// Indexed by option, so the order matters. For flags 0x10004, option 7 tests 0x10000 and gives 1,
// while option 3 tests 0x8 and gives 0.
constexpr uint32_t MAIL_FLAG_BITS[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x10000, 0x20000};
}  // namespace

float gcValLobbyMailInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    if (!lobby) return 0.0f;
    if (m_nOption == OPTION_COUNT) return float(lobby->GetNumMail());
    if (m_nOption >= sizeof(MAIL_FLAG_BITS) / sizeof(MAIL_FLAG_BITS[0])) return 0.0f;
    nwLobbyMail mail;
    lobby->GetMailMessage(gcValue::ToIndex(m_pIndex.GetFloat()), mail);
    return (mail.m_nFlags & MAIL_FLAG_BITS[m_nOption]) != 0 ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyMailInfo::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyMailInfo[", nullptr, m_pIndex);
}
#endif
