/*
 * Answers script queries about the lobby's friend list: the number of friends, a lobby test on one
 * friend, or one flag of a friend's record. The answer is 0 without a lobby or in any mode but 0.
 */
#include "gcgamecore/gcvalue/gcvallobbyfriendinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyfriend.h"

cCLASS_STARTUP(gcValLobbyFriendInfo);

namespace {
// The flag bit each option tests; option 0 tests bit 0x1 clear, 13 and 16 ask the lobby.
constexpr uint32_t FRIEND_FLAG_BITS[] = {0x1,  0x1,    0x20, 0x40, 0x200, 0x400, 0x4,    0x8,
                                         0x10, 0x1000, 0x2,  0x80, 0x100, 0,     0x2000, 0x800};
}  // namespace

float gcValLobbyFriendInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nMode != 0) return 0.0f;
    // The count needs no friend, so it is answered before the index expression is evaluated.
    if (m_nOption == OPTION_COUNT) return float(lobby->GetNumFriends());
    const int32_t index = gcValue::ToIndex(m_pIndex.GetFloat());
    if (m_nOption == OPTION_TEST) return lobby->FriendInfoQuery(index) ? 1.0f : 0.0f;
    // Sixteen bits are listed, so options from 16 up that were not answered above stop here
    // instead of indexing past the table.
    if (m_nOption >= sizeof(FRIEND_FLAG_BITS) / sizeof(FRIEND_FLAG_BITS[0])) return 0.0f;
    nwLobbyFriend entry;
    lobby->GetFriend(index, entry);
    const bool set = (entry.m_nFlags & FRIEND_FLAG_BITS[m_nOption]) != 0;
    // With flags 0x21, option 2 tests 0x20 and gives 1, while option 0 finds bit 0x1 set and gives
    // 0.
    return (m_nOption == 0 ? !set : set) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyFriendInfo::Describe(cTextWriter& text) const {
    if (m_nOption == OPTION_COUNT)
        text.Append("FriendInfo.???");
    else
        gcDescribeLobbyRecord(text, "FriendInfo[", nullptr, m_pIndex);
}
#endif
