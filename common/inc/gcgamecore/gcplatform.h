#pragma once
// The game's platform services.

// The user status of a kind about a user (-1 the current one): kind 6 the current user's id, 0
// the user's active bit, 1-5 and 7-14 the user's bit of that status mask as 1.0 or 0.0; 0.0 for
// any other kind.
float gcGetUserStatus(int kind, int user);
