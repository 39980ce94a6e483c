#pragma once
// Helpers shared by the player actions, so that each takes its player and viewport numbers from
// script values and reports a bad one the same way.

#include "gcgamecore/gcscript/gcvalueref.h"

class gcPlayer;

struct gcPlayerAction {
    // The value as a whole number when it lies in 0..last; else -1 after the report "<action>:
    // Invalid <what> [%i]. Must be within. (0 - <last>)".
    static int Index(const gcValueRef& value, int last, const char* action, const char* what);
    // The player record the value names, reported as Index does; null outside the table.
    static gcPlayer* Player(const gcValueRef& value, const char* action);
};
