/*
 * Keeps user names, the current user and a bit mask per status kind, with bit n for user n. Mask 0
 * decides which users exist, and names are read or written only for those.
 */
#include "eengine/einput/euser.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cstrutil.h"

bool eUser::IsValidId(int id) {
    bool valid = id >= 0 && id < EUSER_MAX_USERS;
    cASSERTEXPR(valid, "nUserId >= 0 && nUserId < EUSER_MAX_USERS", nullptr);
    return valid;
}

// Clears the names only; masks and counts stay.
bool eUser::Init() {
    std::memset(s_names, 0, sizeof(s_names));
    return true;
}

void eUser::Update() {}

bool eUser::SetNumUsers(int count) {
    cASSERTEXPR(count <= EUSER_MAX_USERS, "nNumUsers <= EUSER_MAX_USERS", nullptr);
    // Too many users become the maximum and a negative count becomes 0.
    s_nNumUsers = count > EUSER_MAX_USERS ? EUSER_MAX_USERS : (count < 0 ? 0 : count);
    return true;
}

bool eUser::GetUserBit(int id) { return IsValidId(id) && (s_masks[0] >> id & 1u); }

bool eUser::GetUser(int id, char* name) {
    if (!GetUserBit(id)) return false;
    // Copies all NAME_LENGTH bytes, so the buffer must be that long; null just tests for the user.
    if (name) std::memcpy(name, s_names[id], NAME_LENGTH);
    return true;
}

void eUser::SetName(int id, const char* name) {
    if (!GetUserBit(id) || !name) return;
    cStrCopyN(s_names[id], name, NAME_LENGTH);
}

void eUser::SetCurrentUser(int id) {
    if (IsValidId(id)) s_nCurrentUser = static_cast<int16_t>(id);
}

bool eUser::HasStatus(int kind, int id) {
    // QueryStatus answers kinds 0 and 6 itself.
    if (kind < 1 || kind >= STATUS_KINDS || kind == 6 || !IsValidId(id)) return false;
    return s_masks[kind] >> id & 1u;
}

void eUser::SetUserBit(int id, bool on, uint16_t* mask) {
    if (!IsValidId(id) || !mask) return;
    uint16_t bit = static_cast<uint16_t>(1u << id);
    *mask = on ? static_cast<uint16_t>(*mask | bit) : static_cast<uint16_t>(*mask & ~bit);
}

int eUser::QueryStatus(int kind, int id) {
    if (id == -1) id = s_nCurrentUser;
    // This kind returns a user id, not 0 or 1.
    if (kind == 6) return s_nCurrentUser;
    if (kind == 0) return GetUserBit(id) ? 1 : 0;
    return HasStatus(kind, id) ? 1 : 0;
}
