#pragma once
// The game's platform services: the per-frame platform hook and the answers to the console
// operations, console information and user status that scripts ask for.

// The per-frame platform hook: nothing on this platform.
void gcPlatformUpdate();

// Carries out a console operation (the code read unsigned) with its argument: quit (0, 1, 22,
// 23), restart (18), display mode (5, 6, 8, 9), back-buffer size (11-13, 16, 31-35), gamma (14),
// language (17) and full screen (59). 1.0 for 39-41 and 51-53, which do nothing; 0.0 otherwise.
float gcConsoleOp(int code, float argument);

// The answer of a console-information kind: option flags, display modes, languages, back-buffer
// sizes, gamma, restart state and full screen; 0.0 for a kind not listed.
float gcConsoleInfo(int kind);

// The user status of a kind about a user (-1 the current one): kind 6 the current user's id, 0
// the user's active bit, 1-5 and 7-14 the user's bit of that status mask as 1.0 or 0.0; 0.0 for
// any other kind and for a user outside 0..3 (after the local-user module's report).
float gcGetUserStatus(int kind, int user);

// The evaluated status value: kind 6 evaluates nothing; any other kind asks about the user that
// the expression gives (truncated; null asks about user 0).
class gcValueRef;
float gcUserStatus(int kind, const gcValueRef* user);
