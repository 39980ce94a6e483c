#include "gcgamecore/gcvalue/gcuserstrings.h"

#include <algorithm>

#include "eengine/einput/euser.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"

cCLASS_STARTUP(gcUserStrings);

void gcUserStrings::GetText(char16_t* out, int size) const {
    if (m_nOption != 0 || size < 1) return;
    char name[eUser::NAME_LENGTH] = {};
    const int user = gcValue::ToIndex(m_pUser.GetFloat());
    // A number outside the 16-bit range names no user, rather than the one its low bits give.
    if (user < 0 || user > 0xFFFF || !eUser::GetUser(user, name)) name[0] = 0;
    name[sizeof(name) - 1] = 0;
    gcWidenText(out, std::min(size, NAME_SIZE), name);
}

#if !defined(KG_FINAL)
void gcUserStrings::Describe(cTextWriter& text) const {
    text.Append("User[");
    m_pUser.Describe(text);
    text.Append("].???");
}
#endif
