#pragma once
// Local users: four slots for profiles signed in on the machine, each with a name and status bits
// that platform services set. No service sets any on the PC, so every slot reads inactive.

#include <cstdint>

class eUser {
public:
    eUser() = delete;

    static constexpr int EUSER_MAX_USERS = 4;
    static constexpr int NAME_LENGTH = 20;   // 19 characters and the terminator
    static constexpr int STATUS_KINDS = 15;  // 0 active, 6 the current user, the others status masks

    // Names cleared; the platform hook (true on the PC).
    static bool Init();
    // Per-frame platform hook.
    static void Update();
    // Stores the count, clamped to 4 after the report; the platform hook (true).
    static bool SetNumUsers(int count);
    static int GetNumUsers() { return s_nNumUsers; }

    // The id's bit in the active mask; false for an id outside 0..3.
    static bool GetUserBit(int id);
    // Copies the name (NAME_LENGTH bytes) and answers true when the user is active; otherwise false
    // and the name is left alone.
    static bool GetUser(int id, char* name);
    // Stores the name, cut to 19 characters, when the user is active.
    static void SetName(int id, const char* name);
    static int GetCurrentUser() { return s_nCurrentUser; }
    static void SetCurrentUser(int id);
    // The id's bit in the mask of status kind 1..5 or 7..14; false for another kind or id.
    static bool HasStatus(int kind, int id);
    // Sets or clears the id's bit in the mask.
    static void SetUserBit(int id, bool on, uint16_t* mask);
    static void SetStatus3(int id, bool on) { SetUserBit(id, on, &s_masks[3]); }
    static void SetStatus5(int id, bool on) { SetUserBit(id, on, &s_masks[5]); }
    // The scripts' query: kind 0 active, 6 the current id, the others their bit; id -1 is the
    // current user. 0 for a kind outside 0..14.
    static int QueryStatus(int kind, int id);

private:
    static bool IsValidId(int id);

    static inline int s_nNumUsers = 0;
    static inline int16_t s_nCurrentUser = 0;
    static inline char s_names[EUSER_MAX_USERS][NAME_LENGTH] = {};
    static inline uint16_t s_masks[STATUS_KINDS] = {};
};
