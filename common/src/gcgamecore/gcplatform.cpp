/*
 * Answers a numbered user status query as a float; kinds outside 0 to 14 give 0.
 */
#include "gcgamecore/gcplatform.h"

#include "eengine/euser.h"

float gcGetUserStatus(int kind, int user) {
    // Kind 6 yields the current user's number, not a yes or no, and ignores the user argument.
    if (kind == 6) return static_cast<float>(eUser::GetCurrentUser());
    if (user == -1) user = eUser::GetCurrentUser();
    if (kind == 0) return eUser::GetUserBit(user) ? 1.0f : 0.0f;
    if (kind >= 1 && kind <= 14) return eUser::HasStatus(kind, user) ? 1.0f : 0.0f;
    return 0.0f;
}
