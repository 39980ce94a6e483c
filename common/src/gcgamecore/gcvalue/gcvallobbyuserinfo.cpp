/*
 * Answers yes-or-no questions about one lobby user as 1 or 0. The option picks a reader from the
 * table, and the reader gets the current lobby and the user's index. No lobby, an unlisted option,
 * a mode other than 0 or a negative index gives 0.
 */
#include "gcgamecore/gcvalue/gcvallobbyuserinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbyUserInfo);

namespace {
namespace gcLobbyUserQueries {

float Truth(bool b) { return b ? 1.0f : 0.0f; }
float A(nwILobby& l, int i) { return Truth(l.UserInfo0(i)); }
float B(nwILobby& l, int i) { return Truth(l.UserInfo1(i)); }
// This reader and the next share one flag word and differ only in the bit: 0x400 gives 0 here and
// 1 there.
float FlagA(nwILobby& l, int i) { return Truth((l.UserInfo9(i) & 0x200) != 0); }
float FlagB(nwILobby& l, int i) { return Truth((l.UserInfo9(i) & 0x400) != 0); }
float C(nwILobby& l, int i) { return Truth(l.UserInfo6(i)); }
float D(nwILobby& l, int i) { return Truth(l.UserInfo2(i)); }
float E(nwILobby& l, int i) { return Truth(l.UserInfo5(i)); }
float F(nwILobby& l, int i) { return Truth(l.UserInfo7(i)); }
float G(nwILobby& l, int i) { return Truth(l.UserInfo8(i)); }

using Code = gcValueCode<float (*)(nwILobby&, int)>;
// Option numbers do not follow the numbers in the lobby's method names: option 4 calls UserInfo6
// and option 5 calls UserInfo2.
constexpr Code ENTRIES[] = {{0, &A}, {1, &B}, {2, &FlagA}, {3, &FlagB}, {4, &C},
                            {5, &D}, {6, &E}, {7, &F},     {8, &G}};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcLobbyUserQueries
}  // namespace

float gcValLobbyUserInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    const gcLobbyUserQueries::Code* entry = gcLobbyUserQueries::CODES.Find(m_nOption);
    if (!lobby || !entry || m_nMode != 0) return 0.0f;
    const int32_t index = gcValue::ToIndex(m_pIndex.GetFloat());
    // Readers can count on an index of 0 or more; they check nothing themselves.
    return index >= 0 ? entry->m_pRead(*lobby, index) : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyUserInfo::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "UserInfo[", nullptr, m_pIndex);
}
#endif
